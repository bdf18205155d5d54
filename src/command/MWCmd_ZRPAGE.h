// Sequencer of the page-language route: page framing in page-language
// commands. Each page's set-up commands go out only when the colour option
// of the page differs from the previous page's (always on the first page
// of a job).
#ifndef QZ_COMMAND_MWCMD_ZRPAGE_H
#define QZ_COMMAND_MWCMD_ZRPAGE_H

#include "command/MWCmd.h"

class CMWCmd_ZRPAGE : public CMWCmd {
public:
    using CMWCmd::CMWCmd;

    void SendStartDocCmd(int skipHeader) override;
    void SendStartPageCmd(int nextPage) override;
    void SendEndPageCmd() override;
    void SendEndDocCmd() override;
    // Stores the page's colour option; the changed flag says whether it
    // differs from the stored one.
    void SetColorOption(int brightness, int contrast, int saturation, int rStrength, int gStrength,
                        int bStrength, int gamma) override;
    void ResetColorOption();

    bool bColorOptionChanged() const { return m_iChanged != 0; }

private:
    // brightness, contrast, saturation, r, g and b strength, gamma
    int m_color[7] = {};
    int m_iChanged = 0;
    // Nothing stored yet: the next option counts as a change.
    bool m_bColorUnset = true;
};

#endif
