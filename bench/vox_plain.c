/* auralis-bench-vox-plain: the plain C peer of auralis-vox2wav for bench/vox. The same decoding
 * rules as components/vox/VoxDecoder.cpp, nibble by nibble as the algorithm is usually written, and
 * the same WAVE file written the same way: under a temporary name beside the destination, synced
 * to disk, then renamed over it. With --no-sync the sync is left out.
 * Usage: auralis-bench-vox-plain [--no-sync] IN.vox OUT.wav */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const int step_sizes[49] = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,  66,  73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
/* Indexed by the low three bits of a nibble: the four smaller magnitudes shrink the next step, the
   larger ones grow it faster. */
static const int index_adjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct state {
    int sample;
    int index;
};

/* Adds step/8 to step, step/2 and step/4 as bits 4, 2 and 1 are set, each shifted on its own so
   that truncation is part of the result. From sample -2 and index 0, nibble 7 gives 2 + 16 + 8 + 4
   = 30: the sample becomes 28, the index 8 and the byte 129. */
static unsigned char decode_nibble(struct state *s, int nibble) {
    int step = step_sizes[s->index];
    int delta = step >> 3;
    if (nibble & 4)
        delta += step;
    if (nibble & 2)
        delta += step >> 1;
    if (nibble & 1)
        delta += step >> 2;
    s->sample += (nibble & 8) ? -delta : delta;
    if (s->sample > 2047)
        s->sample = 2047;
    if (s->sample < -2047)
        s->sample = -2047;
    s->index += index_adjust[nibble & 7];
    if (s->index < 0)
        s->index = 0;
    /* An adjustment of up to 8 can overshoot the 49-entry table, which the next call reads with
       this index unchecked. */
    if (s->index > 48)
        s->index = 48;
    /* Scales the sample to 8 bits centred on 128: 2047 gives 255, 0 gives 128, and -2047 gives 0
       because the shift rounds down. */
    return (unsigned char)(((s->sample * 16) >> 8) + 128);
}

static void put32(unsigned char *at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = (unsigned char)(value >> (8 * i));
}

static int fail(const char *what) {
    perror(what);
    return 1;
}

int main(int argc, char *argv[]) {
    int sync = 1;
    if (argc == 4 && strcmp(argv[1], "--no-sync") == 0) {
        sync = 0;
        ++argv;
        --argc;
    }
    if (argc != 3) {
        fputs("usage: auralis-bench-vox-plain [--no-sync] IN.vox OUT.wav\n", stderr);
        return 2;
    }
    FILE *in = fopen(argv[1], "rb");
    if (!in)
        return fail(argv[1]);
    struct stat status;
    if (fstat(fileno(in), &status) != 0)
        return fail(argv[1]);
    size_t temporary_size = strlen(argv[2]) + 6;
    char *temporary = malloc(temporary_size);
    snprintf(temporary, temporary_size, "%s.part", argv[2]);
    FILE *out = fopen(temporary, "wb");
    if (!out)
        return fail(temporary);

    const uint32_t data_bytes = (uint32_t)(2 * status.st_size);
    /* The text fills all 44 bytes, leaving no closing NUL; each run of dots is overwritten by a
       put32 below. */
    unsigned char header[44] = "RIFF....WAVEfmt ....\1\0\1\0........\1\0\10\0data....";
    put32(header + 4, 36 + data_bytes);
    put32(header + 16, 16);
    put32(header + 24, 8000);
    put32(header + 28, 8000);
    put32(header + 40, data_bytes);
    if (fwrite(header, 1, sizeof header, out) != sizeof header)
        return fail(temporary);

    static unsigned char vox[65536];
    static unsigned char wave[2 * sizeof vox];
    /* Starting at -2 makes a first nibble of 0, which adds 16 >> 3 = 2, land on 0, the byte 128. */
    struct state state = {-2, 0};
    size_t got;
    while ((got = fread(vox, 1, sizeof vox, in)) > 0) {
        for (size_t i = 0; i < got; ++i) {
            wave[2 * i] = decode_nibble(&state, vox[i] >> 4);
            wave[2 * i + 1] = decode_nibble(&state, vox[i] & 15);
        }
        if (fwrite(wave, 1, 2 * got, out) != 2 * got)
            return fail(temporary);
    }
    if (ferror(in))
        return fail(argv[1]);
    /* The stdio buffer must reach the kernel before fdatasync can push it to disk, and the rename
       waits until all of this has succeeded. */
    if (fflush(out) != 0 || (sync && fdatasync(fileno(out)) != 0) || fclose(out) != 0)
        return fail(temporary);
    if (rename(temporary, argv[2]) != 0)
        return fail(argv[2]);
    fclose(in);
    free(temporary);
    return 0;
}
