// Page-image command templates. One object per job keeps a ready-made byte
// buffer for each of the eight page-image commands, patches field values
// into it and hands out its address and the number of bytes to send.
//
// Every command is ESC, a class letter, a u16 big-endian length (bytes after
// the name), a four-letter name, then fields "tag ':' value" with the value
// big-endian and 1, 2 or 4 bytes wide. The field positions of each version
// live in one layout table; the named setters and getters below are thin
// front doors to it.
//
// `CZRAS3V1` itself is the do-nothing interface: setters are ignored,
// getters and lengths give 0, addresses null, and the two selections write
// 0 and return false. `CZRAS3V1_1` and `CZRAS3V1_2` are the two versions.
#ifndef QZ_COMMAND_CZRAS3V1_H
#define QZ_COMMAND_CZRAS3V1_H

#include <array>
#include <cstdint>
#include <memory>

#include "job_records.h"

// Thrown by value when a command buffer cannot be allocated.
enum ZRAS3_ERR_CODE { ZRAS3_ERR_MEMORY = 0 };

enum class ZRAS3Cmd : uint8_t { qlty, slut, make, proc, endp, term, mkim, dsnd, Count };

// Every patchable field of every version. A version that lacks a field
// ignores its setter and reads it as 0.
enum class ZRAS3Field : uint8_t {
    qltyLength, // the qlty length field itself (offset 2)
    qltyB, qltyW, qltyD, qltyZ, qltyH, qltyV, qltyF, qltyS, qltyL, qltyX, qltyE, qltyJ,
    qltyI, qltyG, qltyU,
    qltyPhotoBase, qltyPhotoAdjust, qltyPhotoCount, qltyPhotoPoints, // "P:" block
    slutI, slutLength,
    makeD, makeM, makeN, makeT, makeL, makeW, makeH, makeA,
    endpE, termE,
    mkimNumber, mkimD, mkimX, mkimY, mkimW, mkimH, mkimJ, mkimF,
    dsndNumber, dsndS, dsndLength,
    Count
};

class CZRAS3V1 {
public:
    virtual ~CZRAS3V1() = default;

    // Buffer addresses and byte lengths to send, one pair per command.
    const void* pvGet_SetPrintingQuality() const { return pvGet(ZRAS3Cmd::qlty); }
    const void* pvGet_SetUserDefinedLUT() const { return pvGet(ZRAS3Cmd::slut); }
    const void* pvGet_MakePage() const { return pvGet(ZRAS3Cmd::make); }
    const void* pvGet_Proceed() const { return pvGet(ZRAS3Cmd::proc); }
    const void* pvGet_EndOfPage() const { return pvGet(ZRAS3Cmd::endp); }
    const void* pvGet_TerminatePage() const { return pvGet(ZRAS3Cmd::term); }
    const void* pvGet_MakeImageObject() const { return pvGet(ZRAS3Cmd::mkim); }
    const void* pvGet_SendData() const { return pvGet(ZRAS3Cmd::dsnd); }
    unsigned uiGetLength_SetPrintingQuality() const { return uiGetLength(ZRAS3Cmd::qlty); }
    unsigned uiGetLength_SetUserDefinedLUT() const { return uiGetLength(ZRAS3Cmd::slut); }
    unsigned uiGetLength_MakePage() const { return uiGetLength(ZRAS3Cmd::make); }
    unsigned uiGetLength_Proceed() const { return uiGetLength(ZRAS3Cmd::proc); }
    unsigned uiGetLength_EndOfPage() const { return uiGetLength(ZRAS3Cmd::endp); }
    unsigned uiGetLength_TerminatePage() const { return uiGetLength(ZRAS3Cmd::term); }
    unsigned uiGetLength_MakeImageObject() const { return uiGetLength(ZRAS3Cmd::mkim); }
    unsigned uiGetLength_SendData() const { return uiGetLength(ZRAS3Cmd::dsnd); }

    // qlty.
    void vSetqltyCommandHeaderSize(uint16_t v) { vSetField(ZRAS3Field::qltyLength, v); }
    uint8_t ucGetqltyCommandHeaderSize() const { return Get8(ZRAS3Field::qltyLength); }
    void vSetqltyBlackAndWhitePrinting(uint8_t v) { vSetField(ZRAS3Field::qltyB, v); }
    uint8_t ucGetqltyBlackAndWhitePrinting() const { return Get8(ZRAS3Field::qltyB); }
    void vSetqltyMicroWeave(uint8_t v) { vSetField(ZRAS3Field::qltyW, v); }
    uint8_t ucGetqltyMicroWeave() const { return Get8(ZRAS3Field::qltyW); }
    void vSetqltyPrintingDirectionControl(uint8_t v) { vSetField(ZRAS3Field::qltyD, v); }
    uint8_t ucGetqltyPrintingDirectionControl() const { return Get8(ZRAS3Field::qltyD); }
    void vSetqltyDotSize(uint8_t v) { vSetField(ZRAS3Field::qltyZ, v); }
    uint8_t ucGetqltyDotSize() const { return Get8(ZRAS3Field::qltyZ); }
    void vSetqltyHorizontalResolution(uint16_t v) { vSetField(ZRAS3Field::qltyH, v); }
    uint16_t usGetqltyHorizontalResolution() const { return Get16(ZRAS3Field::qltyH); }
    void vSetqltyVerticalResolution(uint16_t v) { vSetField(ZRAS3Field::qltyV, v); }
    uint16_t usGetqltyVerticalResolution() const { return Get16(ZRAS3Field::qltyV); }
    void vSetqltyHalftone(uint8_t v) { vSetField(ZRAS3Field::qltyF, v); }
    uint8_t ucGetqltyHalftone() const { return Get8(ZRAS3Field::qltyF); }
    void vSetqltyHtSubType(uint8_t v) { vSetField(ZRAS3Field::qltyS, v); }
    uint8_t ucGetqltyHtSubType() const { return Get8(ZRAS3Field::qltyS); }
    void vSetqltyIdOfUserDefinedLUT(uint16_t v) { vSetField(ZRAS3Field::qltyL, v); }
    uint16_t usGetqltyIdOfUserDefinedLUT() const { return Get16(ZRAS3Field::qltyL); }
    void vSetqltyHorizontalDevelopmentResolution(uint16_t v) { vSetField(ZRAS3Field::qltyX, v); }
    uint16_t usGetqltyDevelopmentResolution() const { return Get16(ZRAS3Field::qltyX); }
    void vSetqltyOverprint(uint16_t v) { vSetField(ZRAS3Field::qltyE, v); }
    uint16_t usGetqltyOverprint() const { return Get16(ZRAS3Field::qltyE); }
    void vSetqltyUpperSkip(uint8_t v) { vSetField(ZRAS3Field::qltyJ, v); }
    uint8_t ucGetqltyUpperSkip() const { return Get8(ZRAS3Field::qltyJ); }
    void vSetqltyUnitNumber(uint32_t v) { vSetField(ZRAS3Field::qltyG, v); }
    void vSetqltyIntent(int v) { vSetField(ZRAS3Field::qltyI, static_cast<uint32_t>(v)); }
    void vSetqltyCmSubType(int v) { vSetField(ZRAS3Field::qltyU, static_cast<uint32_t>(v)); }
    // Photo block (version 1_2): base 100..300, six adjustments -50..50,
    // point count 0..16 and that many curve points 0..4096; values outside
    // are clamped. Sets the qlty length to match the points sent.
    virtual void vSetqltyPhoto(int /*base*/, int, int, int, int, int, int, int /*count*/,
                               const int* /*points*/) {}

    // slut.
    void vSetslutId(uint16_t v) { vSetField(ZRAS3Field::slutI, v); }
    uint16_t usGetslutId() const { return Get16(ZRAS3Field::slutI); }
    void vSetslutDataLength(uint32_t v) { vSetField(ZRAS3Field::slutLength, v); }
    uint32_t ulGetslutDataLength() const { return vGetField(ZRAS3Field::slutLength); }

    // make.
    void vSetmakeDenominator(uint16_t v) { vSetField(ZRAS3Field::makeD, v); }
    uint16_t usGetmakeDenominator() const { return Get16(ZRAS3Field::makeD); }
    void vSetmakeSheetWidth(uint32_t v) { vSetField(ZRAS3Field::makeM, v); }
    uint32_t ulGetmakeSheetWidth() const { return vGetField(ZRAS3Field::makeM); }
    void vSetmakeSheetHeight(uint32_t v) { vSetField(ZRAS3Field::makeN, v); }
    uint32_t ulGetmakeSheetHeight() const { return vGetField(ZRAS3Field::makeN); }
    void vSetmakeTopMargin(uint32_t v) { vSetField(ZRAS3Field::makeT, v); }
    uint32_t ulGetmakeTopMargin() const { return vGetField(ZRAS3Field::makeT); }
    void vSetmakeLeftMargin(uint32_t v) { vSetField(ZRAS3Field::makeL, v); }
    uint32_t ulGetmakeLeftMargin() const { return vGetField(ZRAS3Field::makeL); }
    void vSetmakePrintAreaWidth(uint32_t v) { vSetField(ZRAS3Field::makeW, v); }
    uint32_t ulGetmakePrintAreaWidth() const { return vGetField(ZRAS3Field::makeW); }
    void vSetmakePrintAreaHeight(uint32_t v) { vSetField(ZRAS3Field::makeH, v); }
    uint32_t ulGetmakePrintAreaHeight() const { return vGetField(ZRAS3Field::makeH); }
    void vSetmakeArrangement(uint8_t v) { vSetField(ZRAS3Field::makeA, v); }
    uint8_t ucGetmakeArrangement() const { return Get8(ZRAS3Field::makeA); }

    // endp, term.
    void vSetendpEject(uint8_t v) { vSetField(ZRAS3Field::endpE, v); }
    uint8_t ucGetendpEject() const { return Get8(ZRAS3Field::endpE); }
    void vSettermEject(uint8_t v) { vSetField(ZRAS3Field::termE, v); }
    uint8_t ucGettermEject() const { return Get8(ZRAS3Field::termE); }

    // mkim.
    void vSetmkimObjectNumber(uint16_t v) { vSetField(ZRAS3Field::mkimNumber, v); }
    uint16_t usGetmkimObjectNumber() const { return Get16(ZRAS3Field::mkimNumber); }
    void vSetmkimDenominator(uint16_t v) { vSetField(ZRAS3Field::mkimD, v); }
    uint16_t usGetmkimDenominator() const { return Get16(ZRAS3Field::mkimD); }
    void vSetmkimHorizontalPosition(uint32_t v) { vSetField(ZRAS3Field::mkimX, v); }
    uint32_t ulGetmkimHorizontalPosition() const { return vGetField(ZRAS3Field::mkimX); }
    void vSetmkimVerticalPosition(uint32_t v) { vSetField(ZRAS3Field::mkimY, v); }
    uint32_t ulGetmkimVerticalPosition() const { return vGetField(ZRAS3Field::mkimY); }
    void vSetmkimPrintingAreaWidth(uint32_t v) { vSetField(ZRAS3Field::mkimW, v); }
    uint32_t ulGetmkimPrintingAreaWidth() const { return vGetField(ZRAS3Field::mkimW); }
    void vSetmkimPrintingAreaHeight(uint32_t v) { vSetField(ZRAS3Field::mkimH, v); }
    uint32_t ulGetmkimPrintingAreaHeight() const { return vGetField(ZRAS3Field::mkimH); }
    void vSetmkimVerticalJpegPosition(uint32_t v) { vSetField(ZRAS3Field::mkimJ, v); }
    uint32_t ulGetmkimVerticalJpegPosition() const { return vGetField(ZRAS3Field::mkimJ); }
    void vSetmkimFormat(uint8_t v) { vSetField(ZRAS3Field::mkimF, v); }

    // dsnd.
    void vSetdsndObjectNumber(uint16_t v) { vSetField(ZRAS3Field::dsndNumber, v); }
    uint16_t usGetdsndObjectNumber() const { return Get16(ZRAS3Field::dsndNumber); }
    void vSetdsndStatus(uint16_t v) { vSetField(ZRAS3Field::dsndS, v); }
    uint16_t usGetdsndStatus() const { return Get16(ZRAS3Field::dsndS); }
    void vSetdsndDataLength(uint32_t v) { vSetField(ZRAS3Field::dsndLength, v); }
    uint32_t ulGetdsndDataLength() const { return vGetField(ZRAS3Field::dsndLength); }

    virtual void vSetOffsetSetted(bool) {}
    virtual bool bGetOffsetSetted() const { return false; }

    // Halftone code of qlty F for (colour type, halftone type); false and
    // `out` untouched when the pair has none.
    virtual bool bSelectHalftone(int, int, uint8_t& out) {
        out = 0;
        return false;
    }
    // qlty B for (printer format, colour flag, monochrome kind).
    virtual bool bSelectBlackAndWhitePrinting(int, int, int, uint8_t& out) {
        out = 0;
        return false;
    }

    // The generic field access behind the named members.
    virtual void vSetField(ZRAS3Field, uint32_t) {}
    virtual uint32_t vGetField(ZRAS3Field) const { return 0; }
    virtual const void* pvGet(ZRAS3Cmd) const { return nullptr; }
    virtual unsigned uiGetLength(ZRAS3Cmd) const { return 0; }

private:
    uint8_t Get8(ZRAS3Field f) const { return static_cast<uint8_t>(vGetField(f)); }
    uint16_t Get16(ZRAS3Field f) const { return static_cast<uint16_t>(vGetField(f)); }
};

struct ZRAS3Layout; // field positions and template values of one version

// The command buffers of one version, built from its layout and patched in
// place. Owns every buffer.
class CZRAS3V1Store : public CZRAS3V1 {
public:
    void vSetField(ZRAS3Field f, uint32_t v) override { PutField(f, v, 0); }
    uint32_t vGetField(ZRAS3Field f) const override;
    const void* pvGet(ZRAS3Cmd c) const override;
    unsigned uiGetLength(ZRAS3Cmd c) const override;
    void vSetOffsetSetted(bool on) override { m_offsetSetted = on; }
    bool bGetOffsetSetted() const override { return m_offsetSetted; }

protected:
    // Builds every buffer from the layout (allocation failure throws
    // ZRAS3_ERR_MEMORY, nothing leaks), then applies the constructor
    // settings common to both versions.
    CZRAS3V1Store(const ZRAS3Layout& layout, tagPOINT developRes, tagPOINT printRes,
                  tagPOINT sheet, tagPOINT printArea, const tagPOINT& margin);
    // Writes element `index` of a field (for the repeated photo fields);
    // a field the version lacks, or an index past its count, is ignored.
    void PutField(ZRAS3Field f, uint32_t v, unsigned index);

private:
    const ZRAS3Layout& m_layout;
    std::array<std::unique_ptr<uint8_t[]>, static_cast<std::size_t>(ZRAS3Cmd::Count)> m_cmd;
    bool m_offsetSetted = false;
};

class CZRAS3V1_1 final : public CZRAS3V1Store {
public:
    CZRAS3V1_1(tagPOINT developRes, tagPOINT printRes, tagPOINT sheet, tagPOINT printArea,
               const tagPOINT& margin);
    bool bSelectHalftone(int colourType, int halftoneType, uint8_t& out) override;
    bool bSelectBlackAndWhitePrinting(int format, int colourFlag, int monoKind,
                                      uint8_t& out) override;
};

class CZRAS3V1_2 final : public CZRAS3V1Store {
public:
    CZRAS3V1_2(tagPOINT developRes, tagPOINT printRes, tagPOINT sheet, tagPOINT printArea,
               const tagPOINT& margin);
    bool bSelectHalftone(int colourType, int halftoneType, uint8_t& out) override;
    bool bSelectBlackAndWhitePrinting(int format, int colourFlag, int monoKind,
                                      uint8_t& out) override;
    void vSetqltyPhoto(int base, int a1, int a2, int a3, int a4, int a5, int a6, int count,
                       const int* points) override;
};

#endif
