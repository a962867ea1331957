/*
 * Turns an RGBA image into PNG bytes held in memory and can put them on disk. Pixels pass through
 * a row filter, then string matching and bit packing, then a zlib wrapper, and at last the chunks
 * that carry lengths and checksums. Each stage appends to a byte vector, and the stages keep no
 * state between calls apart from a constant checksum table built on first use. The bit stream has
 * to be flushed to a whole byte before the checksum that follows it is appended.
 */
#include "platform/sdl/PngWriter.h"

#include <array>
#include <cstdlib>
#include <fstream>

namespace platform {

namespace {

// Bits go out least significant first, as deflate packs them.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}
    // Fewer than 8 bits stay pending between calls, so the 64-bit buffer has ample room. Bits set
    // above count would be ORed into whatever is put next, so callers must pass none.
    void Put(uint32_t bits, int count) {
        m_buffer |= static_cast<uint64_t>(bits) << m_count;
        m_count += count;
        while (m_count >= 8) {
            m_out.push_back(static_cast<uint8_t>(m_buffer));
            m_buffer >>= 8;
            m_count -= 8;
        }
    }
    // Huffman codes are defined most significant bit first.
    void PutCode(uint32_t code, int length) {
        // Put sends the lowest bit first, so the code is mirrored: the 7-bit code 0000001 becomes
        // 1000000 and its leading zeros go out first.
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        Put(reversed, length);
    }
    // Pads the last partial byte with zero bits; without this call up to 7 bits would be lost.
    void Finish() {
        if (m_count > 0) m_out.push_back(static_cast<uint8_t>(m_buffer));
        m_buffer = 0;
        m_count = 0;
    }

private:
    std::vector<uint8_t>& m_out;
    uint64_t m_buffer = 0;
    int m_count = 0;
};

// Entry i belongs to length symbol 257 + i: the smallest length it stands for, with the table
// below giving how many extra bits select a length above that.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The code lengths are fixed by the deflate format, so no table is sent. Literal 200 takes the
// second branch: 0x190 + 56 = 0x1c8 in 9 bits.
void PutLiteralOrLength(BitWriter& bits, int symbol) {
    if (symbol < 144)
        bits.PutCode(0x30 + symbol, 8);
    else if (symbol < 256)
        bits.PutCode(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        bits.PutCode(symbol - 256, 7);
    else
        bits.PutCode(0xc0 + symbol - 280, 8);
}

// Needs length 3 to 258 and distance 1 to 32768, or the searches run off the tables. Length 20 and
// distance 300 give symbol 269 with 2 extra bits holding 1, then distance code 16 with 7 extra
// bits holding 43. Searching from the top gives length 258 its own symbol, which has no extra
// bits.
void PutMatch(BitWriter& bits, int length, int distance) {
    int l = 28;
    while (kLengthBase[l] > length)
        --l;
    PutLiteralOrLength(bits, 257 + l);
    if (kLengthExtra[l]) bits.Put(length - kLengthBase[l], kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > distance)
        --d;
    bits.PutCode(d, 5);
    // Extra bits are plain numbers, so they go through Put unmirrored, unlike the codes.
    if (kDistanceExtra[d]) bits.Put(distance - kDistanceBase[d], kDistanceExtra[d]);
}

// One final block with the fixed codes; matches found through hash chains.
void Deflate(std::span<const uint8_t> in, std::vector<uint8_t>& out) {
    constexpr int kWindow = 32768, kMinMatch = 3, kMaxMatch = 258, kMaxChain = 24;
    constexpr int kHashBits = 15, kHashSize = 1 << kHashBits;
    BitWriter bits(out);
    bits.Put(1, 1); // final block
    bits.Put(1, 2); // fixed Huffman codes
    const int n = static_cast<int>(in.size());
    // head holds the newest position for each hash and previous links a position to the one before
    // it with the same hash; -1 ends a chain.
    std::vector<int> head(kHashSize, -1), previous(kWindow, -1);
    // Reads three bytes, so callers first check that i + 2 is still inside the input.
    auto hashAt = [&](int i) {
        uint32_t v = in[i] | (in[i + 1] << 8) | (in[i + 2] << 16);
        return static_cast<int>((v * 2654435761u) >> (32 - kHashBits));
    };
    auto insert = [&](int i) {
        if (i + kMinMatch > n) return;
        int h = hashAt(i);
        previous[i % kWindow] = head[h];
        head[h] = i;
    };
    int i = 0;
    while (i < n) {
        int bestLength = 0, bestDistance = 0;
        if (i + kMinMatch <= n) {
            int candidate = head[hashAt(i)];
            // Keeps the comparison inside the input. The earlier copy may run on past i, which
            // deflate allows: a long run of one byte becomes a match at distance 1.
            const int limit = std::min(kMaxMatch, n - i);
            // Within this distance the candidate's slot in previous is still its own, since the
            // position that would overwrite it lies beyond i. The chain limit bounds the time
            // spent on repetitive input.
            for (int chain = 0; candidate >= 0 && i - candidate <= kWindow - 1 && chain < kMaxChain;
                 ++chain) {
                int length = 0;
                while (length < limit && in[candidate + length] == in[i + length])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = i - candidate;
                    if (length == limit) break;
                }
                int next = previous[candidate % kWindow];
                if (next >= candidate) break; // the slot was reused by a newer position
                candidate = next;
            }
        }
        // Different triples can share a hash, so a candidate may match fewer than three bytes;
        // such a find is dropped.
        if (bestLength >= kMinMatch) {
            PutMatch(bits, bestLength, bestDistance);
            // Positions inside the match are entered too, so later matches can start there.
            // Entering them only after the search keeps a position from finding itself at distance
            // 0.
            for (int k = 0; k < bestLength; ++k)
                insert(i + k);
            i += bestLength;
        } else {
            PutLiteralOrLength(bits, in[i]);
            insert(i);
            ++i;
        }
    }
    // Symbol 256 ends the block; empty input produces just the block header and this.
    PutLiteralOrLength(bits, 256);
    bits.Finish();
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], std::span<const uint8_t> data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so it starts here.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc32(std::span<const uint8_t>(out.data() + start, out.size() - start)));
}

// Predicts from left, above and upper left, choosing the one nearest a + b - c. With 10, 20 and 10
// the estimate is 20, so above wins. Ties must resolve in the order a, b, c, as decoders do the
// same.
uint8_t Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// Rows with a filter byte each; the filter is the one with the smallest sum of
// magnitudes, the usual cheap guess at what compresses best.
std::vector<uint8_t> FilterRows(int width, int height, std::span<const uint8_t> rgba) {
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> out;
    out.reserve((stride + 1) * height);
    std::array<std::vector<uint8_t>, 4> trial;
    for (auto& t : trial)
        t.resize(stride);
    static constexpr uint8_t kTypes[4] = {0, 1, 2, 4};
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba.data() + stride * y;
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        int best = 0;
        long bestCost = -1;
        for (int f = 0; f < 4; ++f) {
            long cost = 0;
            for (size_t x = 0; x < stride; ++x) {
                // Neighbours come from the unfiltered pixels, which a decoder has already rebuilt
                // by then; those outside the image count as 0.
                int a = x >= 4 ? row[x - 4] : 0, b = up ? up[x] : 0, c = (x >= 4 && up) ? up[x - 4] : 0;
                uint8_t v = row[x];
                switch (kTypes[f]) {
                case 1:
                    v = static_cast<uint8_t>(v - a);
                    break;
                case 2:
                    v = static_cast<uint8_t>(v - b);
                    break;
                case 4:
                    v = static_cast<uint8_t>(v - Paeth(a, b, c));
                    break;
                default:
                    break;
                }
                trial[f][x] = v;
                // Differences wrap modulo 256, so 255 means -1 and costs 1.
                cost += v < 128 ? v : 256 - v;
            }
            // Strictly less, so a tie keeps the earlier filter.
            if (bestCost < 0 || cost < bestCost) bestCost = cost, best = f;
        }
        out.push_back(kTypes[best]);
        out.insert(out.end(), trial[best].begin(), trial[best].end());
    }
    return out;
}

} // namespace

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Undoes the inversion at the end, so passing in an earlier result continues that checksum
    // over further bytes.
    crc = ~crc;
    for (uint8_t b : bytes)
        crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
    return ~crc;
}

uint32_t Adler32(std::span<const uint8_t> bytes) {
    uint32_t a = 1, b = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        // 5552 bytes is the most that can be summed before the 32-bit sums could overflow.
        const size_t end = std::min(bytes.size(), i + 5552);
        for (; i < end; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> ZlibCompress(std::span<const uint8_t> bytes) {
    // Two header bytes announcing deflate with a 32 KB window; read as one big-endian number they
    // must divide by 31, and 0x7801 does.
    std::vector<uint8_t> out = {0x78, 0x01};
    Deflate(bytes, out);
    // Taken over the uncompressed bytes, so a reader can check what it unpacked.
    PutBigEndian(out, Adler32(bytes));
    return out;
}

// Does not check sizes: rgba must hold at least width * height * 4 bytes.
std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgba) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, standard filters, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", ZlibCompress(FilterRows(width, height, rgba)));
    PutChunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgba) {
    // Widening to size_t before multiplying keeps large dimensions from overflowing int.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    const std::vector<uint8_t> png = EncodePng(width, height, rgba);
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Written beside the target and renamed over it, so an existing picture stays in place while
    // the new one is being written.
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
            out.close();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

} // namespace platform
