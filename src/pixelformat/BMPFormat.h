// In-place pixel-format converters for host rows: an optional 16-to-8-bit
// reduction (the base step), then a reordering or a gray conversion.
#ifndef QZ_PIXELFORMAT_BMPFORMAT_H
#define QZ_PIXELFORMAT_BMPFORMAT_H

class CBMPFormat {
public:
    CBMPFormat(int channels, int sixteenBit);
    virtual ~CBMPFormat() = default;

    // Reduces 16-bit input to 8 bits in place when the sixteen-bit flag is set;
    // returns row. The subclasses call it first.
    virtual unsigned char* Convert(unsigned char* row, unsigned int pixels, unsigned char* extra);

    unsigned int GetChannels() const { return m_channels; }
    unsigned int GetRandomState() const { return m_random; }

protected:
    unsigned int m_random = 0;
    unsigned int m_sixteenBit;
    unsigned int m_channels;
};

// Swaps bytes 0 and 2 of every 3-byte pixel.
class CBGRtoRGB : public CBMPFormat {
public:
    explicit CBGRtoRGB(int sixteenBit) : CBMPFormat(3, sixteenBit) {}
    unsigned char* Convert(unsigned char* row, unsigned int pixels, unsigned char* extra) override;
};

// The gray converters write one gray byte per pixel to the start of the row,
// a sentinel byte behind the last one (the row needs room for it), and return
// the sentinel's address.
class CBGRto8BITGRAY : public CBMPFormat {
public:
    explicit CBGRto8BITGRAY(int sixteenBit) : CBMPFormat(3, sixteenBit) {}
    unsigned char* Convert(unsigned char* row, unsigned int pixels, unsigned char* extra) override;
};

// Byte 3 of every pixel goes to extra (one byte per pixel) when extra is set.
class CRGBXto8BITGRAY : public CBMPFormat {
public:
    explicit CRGBXto8BITGRAY(int sixteenBit) : CBMPFormat(4, sixteenBit) {}
    unsigned char* Convert(unsigned char* row, unsigned int pixels, unsigned char* extra) override;
};

class CBGRXto8BITGRAY : public CBMPFormat {
public:
    explicit CBGRXto8BITGRAY(int sixteenBit) : CBMPFormat(4, sixteenBit) {}
    unsigned char* Convert(unsigned char* row, unsigned int pixels, unsigned char* extra) override;
};

// (b0, b1, b2, b3) -> (b3, b0, b1, b2)
class CRGBXtoXRGB : public CBMPFormat {
public:
    explicit CRGBXtoXRGB(int sixteenBit) : CBMPFormat(4, sixteenBit) {}
    unsigned char* Convert(unsigned char* row, unsigned int pixels, unsigned char* extra) override;
};

// (b0, b1, b2, b3) -> (b3, b2, b1, b0)
class CBGRXtoXRGB : public CBMPFormat {
public:
    explicit CBGRXtoXRGB(int sixteenBit) : CBMPFormat(4, sixteenBit) {}
    unsigned char* Convert(unsigned char* row, unsigned int pixels, unsigned char* extra) override;
};

// Keeps K (byte 3) as the gray value; sentinel 0.
class CCMYKto8BITGRAY : public CBMPFormat {
public:
    explicit CCMYKto8BITGRAY(int sixteenBit) : CBMPFormat(4, sixteenBit) {}
    unsigned char* Convert(unsigned char* row, unsigned int pixels, unsigned char* extra) override;
};

#endif
