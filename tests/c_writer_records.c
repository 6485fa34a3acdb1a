/* Writes every record kind with the C writer, compiled as C99, with awkward
 * values: negative and fractional coordinates, signed zero, huge and tiny
 * floats, infinities, extreme colours, undefined flag bits, empty texts,
 * texts and polygons of exactly 65535 units or points, lone surrogates and
 * malformed UTF-8. test_c_stream_writer.cpp writes the same with the C++
 * writer and compares the bytes. */
#include "c_writer_records.h"

#include <float.h>
#include <math.h>

/* The two units that cases 8 and 17 write as their text. */
static const uint16_t kHi[] = {0x48, 0x69};
/* Case 10 writes all six of these units; case 24 writes only the first three. */
static const uint16_t kOddUnits[] = {0xD800, 0x0000, 0xDFFF, 0xFFFF, 0xDC00, 0xD83D}; /* lone surrogates, NUL, U+FFFF */

/* 65535 units or points, filled once. */
static uint16_t longUnits[65535];
/* Interleaved x, y pairs: 65535 points take 131070 floats. */
static float longPoints[2 * 65535];
/* There is room for the four-byte sequences and the trailing 'x' but no terminator, so cases 16
   and 22 pass sizeof longUtf8 as an explicit length. */
static char longUtf8[4 * 32767 + 1];

/* Called at most once, lazily, by cWriterRecordCase before the first case is written. */
static void fillLongInputs(void) {
    size_t i;
    for (i = 0; i < 65535; ++i) {
        /* The modulus 0xFFDF keeps units in [0x20, 0xFFFE]; after 65503 units the sequence wraps
           back to 0x20. */
        longUnits[i] = (uint16_t)(0x20 + i % 0xFFDF);
        /* x falls by a quarter per point, from 0 to -16383.5 at i = 65534; y cycles through 0.125
           .. 976.125. */
        longPoints[2 * i] = (float)i * -0.25f;
        longPoints[2 * i + 1] = (float)(i % 977) + 0.125f;
    }
    /* 32767 four-byte characters (U+1D11E, two units each) and one 'x': 65535 units. */
    for (i = 0; i < 32767; ++i) memcpy(longUtf8 + 4 * i, "\xF0\x9D\x84\x9E", 4);
    longUtf8[4 * 32767] = 'x';
}

/* Writes one case into a writer that cWriterRecordCase has just initialised; an unknown index
   writes nothing. */
static void writeCase(size_t index, GlsStreamWriter* w) {
    /* Three points mixing a fraction, a huge and a tiny float, and both signed zeros; cases 5 and
       24 share it. */
    static const float triangle[] = {-10.5f, 0.25f, 1e30f, -1e-30f, 0.0f, -0.0f};
    switch (index) {
        case 0: glsWriterFlush(w); break;
        case 1: glsWriterLine(w, -1.5f, 2.25f, 1e30f, -0.0f, -1, 0.5f); break;
        /* 1e-45f rounds to the smallest subnormal float, and INT32_MIN is a negative colour. */
        case 2: glsWriterLine(w, FLT_MAX, -FLT_MAX, 1e-45f, (float)INFINITY, INT32_MIN, -(float)INFINITY); break;
        case 3: glsWriterRectangle(w, 10, 20, 100, 24, 0xF0F0F0, GLSURFACE_NO_COLOUR, 1.0f); break;
        case 4:
            /* Negative width, a negative line width and INT32_MIN as the border colour. */
            glsWriterRectangle(w, -3.75f, 0.1f, -50.0f, 1e-7f, INT32_MAX, INT32_MIN, -2.5f);
            /* The fill is built from an unsigned constant with only the top bit set. */
            glsWriterRectangle(w, 0, 0, 1, 1, (int32_t)0x80000000u, 0x00FFFFFF, 0.0f);
            break;
        case 5: glsWriterPolygon(w, 0x336699, triangle, 3); break;
        /* A null point array with a count of zero gives an empty polygon. */
        case 6: glsWriterPolygon(w, -7, NULL, 0); break;
        case 7: glsWriterPolygon(w, 0x7F000001, longPoints, 65535); break;
        case 8: glsWriterTextBox(w, 4, 0, 80, 24, 0x202020, 13.0f, 0, kHi, 2); break;
        /* Null units with length 0, together with a zero width and a negative height. */
        case 9: glsWriterTextBox(w, -0.5f, -1.25f, 0, -4, -2, 0.0f, 0, NULL, 0); break;
        case 10:
            glsWriterTextBox(w, 1, 2, 3, 4, 0x10203040, 17.5f, GLSURFACE_TEXT_BOLD | GLSURFACE_TEXT_CENTRED,
                             kOddUnits, sizeof kOddUnits / sizeof kOddUnits[0]);
            break;
        /* Flags of 0xFF also set bits that no named flag covers. */
        case 11: glsWriterTextBox(w, 0, 0, 10, 10, 0, 13, 0xFF, longUnits, 65535); break;
        case 12:
            /* The literal is split so that the 'e' after \x9F is not read as another hex digit of
               that escape; GLS_WRITER_NUL_TERMINATED lets the writer find the length itself. */
            glsWriterTextBoxUtf8(w, 0.5f, 1.25f, 300, 30, 0x10203040, 17.5f, GLSURFACE_TEXT_BOLD,
                                 "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\xF0\x9D\x84\x9E", GLS_WRITER_NUL_TERMINATED);
            break;
        case 13: {
            /* overlong, surrogate, above U+10FFFF, cut short, stray continuation, bad starts */
            static const char malformed[] = "\xC0\x80|\xED\xA0\x80|\xF4\x90\x80\x80|\xE2\x82|\x80|\xF0\x9D\x84|\xFF\xC1\xF5|"
                                            "\xE0\x9F\xBF|\xF0\x8F\xBF\xBF|\xEF\xBF\xBF";
            /* The - 1 leaves the literal's own terminating NUL out of the text. */
            glsWriterTextBoxUtf8(w, 0, 0, 0, 0, 0, 0, 0, malformed, sizeof malformed - 1);
            break;
        }
        /* An explicit length of 3 keeps the embedded NUL as part of the text instead of ending it
           there. */
        case 14: glsWriterTextBoxUtf8(w, 0, 0, 0, 0, 0, 0, 0, "a\0b", 3); break; /* a NUL inside */
        case 15: glsWriterTextBoxUtf8(w, 9, 9, 9, 9, 9, 9, 0, "", GLS_WRITER_NUL_TERMINATED); break;
        case 16: glsWriterTextBoxUtf8(w, 0, 0, 1, 1, 0, 1, 0, longUtf8, sizeof longUtf8); break;
        case 17: glsWriterClippedText(w, 5, 6, 70, 20, -3.75f, 0x00FF00, 12, GLSURFACE_TEXT_BOLD, kHi, 2); break;
        /* A negative font size and flag byte 0x80, with a far-off negative x. */
        case 18: glsWriterClippedText(w, -1e20f, 0, 0, 0, -0.0f, -1, -13.0f, 0x80, NULL, 0); break;
        case 19: glsWriterClippedText(w, 0, 0, 1, 1, 0, 0, 1, 0, longUnits, 65535); break;
        case 20:
            glsWriterClippedTextUtf8(w, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 0x00ABCDEF, 13.0f, GLSURFACE_TEXT_BOLD,
                                     "clip \xE2\x80\xA6 me", GLS_WRITER_NUL_TERMINATED);
            break;
        /* Only the first two bytes of a four-byte sequence are given. */
        case 21: glsWriterClippedTextUtf8(w, 0, 0, 0, 0, 0, 0, 0, 0, "\xF0\x9F", 2); break;
        case 22: glsWriterClippedTextUtf8(w, 0, 0, 1, 1, 0, 0, 1, 0, longUtf8, sizeof longUtf8); break;
        /* The comma operator writes the three raw bytes in order within one statement. */
        case 23: glsWriterRaw(w, 0), glsWriterRaw(w, 0xFF), glsWriterRaw(w, 'Z'); break;
        case 24:
            /* a frame, cleared and written again: only the second one remains */
            glsWriterRectangle(w, 0, 0, 5, 5, 1, 2, 3);
            glsWriterClear(w);
            glsWriterRectangle(w, 0, 0, 40, 30, 0xCC3300, GLSURFACE_NO_COLOUR, 1.0f);
            /* The flush separates the lone rectangle from the records that follow in the same
               frame. */
            glsWriterFlush(w);
            glsWriterTextBoxUtf8(w, 0, 0, 40, 30, 0xFFFFFF, 20, GLSURFACE_TEXT_BOLD, "W", 1);
            glsWriterPolygon(w, 0x0000FF, triangle, 3);
            glsWriterLine(w, 0, 15.5f, 40, 15.5f, 0x00FF00, 1);
            glsWriterClippedText(w, 0, 0, 20, 20, 2, 0x123456, 11, 0, kOddUnits, 3);
            break;
        default: break;
    }
}

/* The order must match writeCase's case numbers, because the count of names is the bound on valid
   indices. */
static const char* const kNames[] = {
    "flush", "line", "line_extremes", "rectangle", "rectangle_extremes", "polygon", "polygon_empty",
    "polygon_65535", "text_box", "text_box_empty", "text_box_odd_units", "text_box_65535", "text_box_utf8",
    "text_box_malformed_utf8", "text_box_utf8_nul_inside", "text_box_utf8_empty", "text_box_utf8_65535",
    "clipped", "clipped_empty", "clipped_65535", "clipped_utf8", "clipped_utf8_cut", "clipped_utf8_65535",
    "raw", "cleared_frame",
};

const char* cWriterRecordCase(size_t index, GlsStreamWriter* w) {
    /* Shared across calls, so the long inputs are filled only once. */
    static int filled = 0;
    /* Initialising before the bound check is what leaves `w` empty when the index is past the last
       case. */
    glsWriterInit(w);
    if (index >= sizeof kNames / sizeof kNames[0]) return NULL;
    if (!filled) fillLongInputs(), filled = 1;
    writeCase(index, w);
    return kNames[index];
}
