// Failures of the JPEG encoder, thrown by value.
#ifndef QZ_CODEC_JPEG_JPEGERRORS_H
#define QZ_CODEC_JPEG_JPEGERRORS_H

namespace qz::jpeg {

enum ERR {
    ERR_PARAMETER = 1,  // argument or band description out of range
    ERR_OVERFLOW = 2,   // more bytes than the carry area holds (or left carried at the end)
    ERR_LINES = 3,      // the lines coded do not add up to the image height
    ERR_SEQUENCE = 4,   // SetData before the previous group was finished
};

enum COMP_ERR {
    COMP_ERR_TABLE = 2,  // a DC size or AC symbol without a code in the selected table
};

}  // namespace qz::jpeg

#endif
