// Sequencers of the raster-command route: the document and page framing
// around the pass engine's raster commands.
//
// CMWCmd_ZRAS2 is the full form (newer and older command sets, feeds, cuts,
// duplex at the end of the document). CMWCmd_ZRAS2_1 is the short form with
// a short remote block; CMWCmd_ZRAS2_2 differs from it only in its remote
// block (no "DP", platen-gap limit 7).
#ifndef QZ_COMMAND_MWCMD_ZRAS2_H
#define QZ_COMMAND_MWCMD_ZRAS2_H

#include "command/MWCmd.h"

class CMWCmd_ZRAS2 : public CMWCmd {
public:
    // Also throws "Illegal Parameter Exception" for a print-area height of 0
    // or less: the roll page counts divide by it.
    CMWCmd_ZRAS2(const tagPRTSTRUCT3_12* prt, const tagPRTINFOSTRUCT* info, CTolvaSpooler* spooler,
                 CMediaOpt* media, tagCUTCMD* cut, tagTRIMINFO* trim, tagJOBDATA_6* job);

    void SendStartDocCmd(int skipHeader) override;
    void SendStartPageCmd(int nextPage) override;
    void SendEndPageCmd() override;
    void SendEndDocCmd() override;

protected:
    // Further pages of a roll page: ((S*P + E + (P-1)*G) * fy / 10 - L2) /
    // ((G + S) * fy / 10), or 0 when the divisor is 0 or the count is not
    // positive. A count past what the link values can give throws "Illegal
    // Parameter Exception", so such a page is refused instead of fed.
    Wide FurtherPages(int32_t fy) const;
    // The older set's count: (K*P - L2) / K with K = (S + E) * fy / 10.
    Wide FurtherPagesOldSet(int32_t fy) const;
    void CheckFurtherPages(Wide further) const;
    // How many of the further pages are fed or counted: all of them, except
    // the first when the page number equals their count.
    Wide PagesAfter(Wide further) const;
    // Printed length of a feed-case page from its lines, in source lines.
    Wide LinesLength(Wide lines, int32_t fy) const;
    // Length of a page that is neither continuous nor cancelled.
    Wide PlainLength(Wide further) const;
    void SendEndDimension(const tagPOINT& f, Wide length);
    void CountUncut(Wide pages) { m_page.ulUncutPages += static_cast<uint32_t>(pages); }
    void SendLineFeed() { Send(m_conv.LineFeed()); }
    void SendFormFeed() { Send(m_conv.FormFeed()); }

private:
    void EndPageNewSet(const tagPOINT& f, Wide further);
    void EndPageOldSet(Wide further);
};

class CMWCmd_ZRAS2_1 : public CMWCmd_ZRAS2 {
public:
    using CMWCmd_ZRAS2::CMWCmd_ZRAS2;

    void SendStartDoc_RemoteCmd() override;
    void SendJXStartCmd() override;
    void SendStartDocCmd(int skipHeader) override;
    void SendStartPageCmd(int nextPage) override;
    void SendEndPageCmd() override;
    void SendEndDocCmd() override;
    void SendVPosCmd(unsigned n) override;

protected:
    void SendShortRemoteBlock(bool withDuplex, uint16_t platenLimit);
};

class CMWCmd_ZRAS2_2 : public CMWCmd_ZRAS2_1 {
public:
    using CMWCmd_ZRAS2_1::CMWCmd_ZRAS2_1;

    void SendStartDoc_RemoteCmd() override;
};

#endif
