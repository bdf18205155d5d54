// 16-to-8-bit sample reduction with random rounding, shared by the pixel
// converters and the page-image band front end.
#ifndef QZ_PIXELFORMAT_NCH16TO8_H
#define QZ_PIXELFORMAT_NCH16TO8_H

// Reduces rows x pixels x channels 16-bit samples (host byte order, rows
// contiguous) to 8 bits. dst may equal src (in-place reduction). All channels
// of one pixel share one rounding value, taken from bits 24-31 of *state; the
// state advances once per pixel and is stored back. Returns state.
unsigned int* Nch16to8(unsigned short* src, unsigned char* dst, int pixels, int rows, int channels,
                       unsigned int* state);

#endif
