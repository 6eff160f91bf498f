#pragma once

#include <QtGlobal>

// Decoder for headerless 4-bit Dialogic (OKI) ADPCM, high nibble first, into 8-bit unsigned
// samples. Every byte is valid input. One object decodes one stream from its start: the state
// carries over from call to call, so a file can be decoded in pieces of any size.
class VoxDecoder {
public:
    // Decodes count bytes from in into 2 * count samples at out.
    void Decode(const uchar* in, qsizetype count, uchar* out);

private:
    int m_sample = -2; // predicted 12-bit sample
    int m_stepIndex = 0;
};
