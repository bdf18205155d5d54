// Sequencers of the page-image route: they set the per-job fields of the
// page-image command templates, switch the printer into page-image mode and,
// at each end of page, flush the encode buffer and send the end-of-page (or
// terminate-page) command. The make-page command of each page comes from the
// page front end, so the start of page sends nothing.
//
// CMWCmd_ZRAS3_1 has the short remote block and the short "JX".
#ifndef QZ_COMMAND_MWCMD_ZRAS3_H
#define QZ_COMMAND_MWCMD_ZRAS3_H

#include "command/CZRAS3V1.h"
#include "command/EncodeBuffer.h"
#include "command/MWCmd.h"

class CMWCmd_ZRAS3 : public CMWCmd {
public:
    // Throws "Illegal Parameter Exception" when the templates or the encode
    // buffer are missing; neither is owned.
    CMWCmd_ZRAS3(const tagPRTSTRUCT3_12* prt, const tagPRTINFOSTRUCT* info, CTolvaSpooler* spooler,
                 CMediaOpt* media, tagCUTCMD* cut, tagTRIMINFO* trim, tagJOBDATA_6* job,
                 CZRAS3V1* templates, CEncodeBuffer* encoder);

    void SendStartDocCmd(int skipHeader) override;
    void SendStartPageCmd(int nextPage) override;
    void SendEndPageCmd() override;
    void SendEndDocCmd() override;

protected:
    // The start of document; the short form sends D4-off and the remote
    // block always and never the 0x11 run.
    void StartDoc(bool shortForm);
    void SetTemplateFields();

    CZRAS3V1* m_pZRAS3;
    CEncodeBuffer* m_pEncode;
};

class CMWCmd_ZRAS3_1 : public CMWCmd_ZRAS3 {
public:
    using CMWCmd_ZRAS3::CMWCmd_ZRAS3;

    void SendStartDoc_RemoteCmd() override;
    void SendJXStartCmd() override;
    void SendStartDocCmd(int skipHeader) override;
    void SendEndDocCmd() override;
};

#endif
