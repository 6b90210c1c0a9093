// Builds the data of the whole-run benchmarks, the same bytes on every run.
//
//   make_bench_data office FILE SIZE
//     A file of SIZE bytes that starts like a compound document
//     (D0 CF 11 E0 A1 B1 1A E1 and a header sector) followed by
//     pseudo-random bytes, so that it holds none of the Office patterns and
//     the Office check scans all of it.
//   make_bench_data zip FILE SIZE
//     A ZIP package of SIZE bytes or a little more: stored members of 1 MiB
//     of pseudo-random bytes named data/partNNNN.bin, each followed by a
//     data descriptor (its size is not in its local header, so a walk over
//     the local headers must search for the next one), then the central
//     directory. No member name marks it as a document or program package.
//   make_bench_data folder DIR COUNT
//     COUNT mixed small files FILE0000.CHK ... in DIR (created if missing):
//     about 30 % begin with a common head (images, archives, documents,
//     media, a few containers), the rest is random bytes or plain text.

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "random_bytes.hpp"

namespace {

using rekuper::testing::random_bytes;

void fill_text(random_bytes& random, std::uint8_t* out, std::size_t size) {
  static constexpr std::string_view letters = "etaoinshrdlucmfwypvbgkjqxz";
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint32_t r = random.below(100);
    if (r < 16) out[i] = ' ';
    else if (r < 18) out[i] = '\n';
    else out[i] = static_cast<std::uint8_t>(letters[random.below(static_cast<std::uint32_t>(r < 70 ? 8 : 26))]);
  }
}

bool write_all(std::FILE* file, const std::uint8_t* data, std::size_t size) {
  return std::fwrite(data, 1, size, file) == size;
}

int make_office(const char* path, std::uint64_t size) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::perror(path);
    return 1;
  }
  random_bytes random(0x52454B55504552ull);
  constexpr std::size_t sector = 512;
  std::vector<std::uint8_t> chunk(sector * 2048);
  std::uint64_t written = 0;
  bool first = true;
  while (written < size) {
    random.fill(chunk.data(), chunk.size());
    if (first) {
      // The compound-document header: signature, then a header-like sector.
      static constexpr std::uint8_t head[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
      std::memset(chunk.data(), 0, sector);
      std::memcpy(chunk.data(), head, sizeof head);
      static constexpr std::uint8_t rest[] = {0x3E, 0x00, 0x03, 0x00, 0xFE, 0xFF, 0x09, 0x00, 0x06, 0x00};
      std::memcpy(chunk.data() + 24, rest, sizeof rest);
      std::memset(chunk.data() + 76, 0xFF, sector - 76);
      first = false;
    }
    const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - written));
    if (!write_all(file, chunk.data(), part)) {
      std::perror(path);
      std::fclose(file);
      return 1;
    }
    written += part;
  }
  if (std::fclose(file) != 0) {
    std::perror(path);
    return 1;
  }
  return 0;
}

std::vector<std::uint8_t> hex_bytes(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// Common heads, and for containers a marker placed further in.
struct head_kind {
  std::string_view head;    // hex
  std::string_view marker;  // hex, placed at a random offset past the head; may be empty
};

constexpr head_kind heads[] = {
    {"FFD8FFE000104A464946", ""},                          // JPEG
    {"FFD8FFE1", ""},                                      // JPEG, Exif
    {"89504E470D0A1A0A0000000D49484452", ""},              // PNG
    {"255044462D312E34", ""},                              // PDF
    {"504B0304140000000800", ""},                          // ZIP
    {"474946383961", ""},                                  // GIF
    {"49443303000000000000", ""},                          // MP3 with tag
    {"424D", ""},                                          // BMP
    {"1F8B0808", ""},                                      // gzip
    {"52617221", ""},                                      // RAR
    {"D0CF11E0A1B11AE1", "4D6963726F736F667420576F7264"},  // compound document with Word inside
    {"52494646", "57415645"},                              // RIFF / WAVE
    {"4D5A9000", "546869732070726F6772616D"},              // executable
};

int make_folder(const char* dir, std::uint32_t count) {
  if (mkdir(dir, 0755) != 0 && errno != EEXIST) {
    std::perror(dir);
    return 1;
  }
  random_bytes random(0x43484B464F4C4452ull);
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "FILE%04u.CHK", i);
    const std::string path = std::string(dir) + "/" + name;
    // Sizes from a few bytes to 64 KiB, most of them a few KiB.
    const std::uint32_t shape = random.below(100);
    std::size_t size = shape < 3    ? random.below(128)
                       : shape < 80 ? 512 + random.below(8192)
                                    : 8192 + random.below(57344);
    bytes.resize(size);
    const bool text = random.below(4) == 0;
    if (text) fill_text(random, bytes.data(), size);
    else random.fill(bytes.data(), size);
    if (random.below(100) < 30) {
      const head_kind& kind = heads[random.below(sizeof heads / sizeof heads[0])];
      const auto head = hex_bytes(kind.head);
      const auto marker = hex_bytes(kind.marker);
      if (size < head.size() + marker.size() + 64) {
        size = head.size() + marker.size() + 64;
        bytes.resize(size);
      }
      std::memcpy(bytes.data(), head.data(), head.size());
      if (!marker.empty()) {
        const std::size_t room = size - head.size() - marker.size();
        const std::size_t at = head.size() + random.below(static_cast<std::uint32_t>(room + 1));
        std::memcpy(bytes.data() + at, marker.data(), marker.size());
      }
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || !write_all(file, bytes.data(), bytes.size()) || std::fclose(file) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

int make_zip(const char* path, std::uint64_t size) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::perror(path);
    return 1;
  }
  random_bytes random(0x5A49505041434Bull);
  constexpr std::uint32_t member_size = 1 << 20;
  std::vector<std::uint8_t> data(member_size);
  std::vector<std::uint8_t> central;
  std::uint64_t written = 0;
  std::uint32_t count = 0;
  bool ok = true;
  for (; written < size && ok; ++count) {
    char name[32];
    std::snprintf(name, sizeof name, "data/part%04u.bin", count);
    const std::uint32_t name_length = static_cast<std::uint32_t>(std::strlen(name));
    random.fill(data.data(), data.size());
    std::vector<std::uint8_t> header;
    put32(header, 0x04034B50);
    put16(header, 10);
    put16(header, 0x0008);  // sizes in the data descriptor
    put16(header, 0);       // stored
    put32(header, 0);       // time and date
    put32(header, 0);       // CRC, sizes: in the descriptor
    put32(header, 0);
    put32(header, 0);
    put16(header, name_length);
    put16(header, 0);
    header.insert(header.end(), name, name + name_length);
    std::vector<std::uint8_t> descriptor;
    put32(descriptor, 0x08074B50);
    put32(descriptor, 0);  // the CRC is not checked by anything here
    put32(descriptor, member_size);
    put32(descriptor, member_size);
    const std::uint32_t offset = static_cast<std::uint32_t>(written);
    ok = write_all(file, header.data(), header.size()) && write_all(file, data.data(), data.size()) &&
         write_all(file, descriptor.data(), descriptor.size());
    written += header.size() + data.size() + descriptor.size();
    put32(central, 0x02014B50);
    put16(central, 20);
    put16(central, 10);
    put16(central, 0x0008);
    put16(central, 0);
    put32(central, 0);
    put32(central, 0);
    put32(central, member_size);
    put32(central, member_size);
    put16(central, name_length);
    put32(central, 0);  // extra and comment lengths
    put32(central, 0);  // disk, internal attributes
    put32(central, 0);  // external attributes
    put32(central, offset);
    central.insert(central.end(), name, name + name_length);
  }
  std::vector<std::uint8_t> end;
  put32(end, 0x06054B50);
  put32(end, 0);
  put16(end, count);
  put16(end, count);
  put32(end, static_cast<std::uint32_t>(central.size()));
  put32(end, static_cast<std::uint32_t>(written));
  put16(end, 0);
  ok = ok && write_all(file, central.data(), central.size()) && write_all(file, end.data(), end.size());
  if (std::fclose(file) != 0 || !ok) {
    std::perror(path);
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "office")
    return make_office(argv[2], std::strtoull(argv[3], nullptr, 10));
  if (argc == 4 && std::string_view(argv[1]) == "zip") return make_zip(argv[2], std::strtoull(argv[3], nullptr, 10));
  if (argc == 4 && std::string_view(argv[1]) == "folder")
    return make_folder(argv[2], static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
  std::fprintf(stderr, "usage: %s office FILE SIZE | zip FILE SIZE | folder DIR COUNT\n", argv[0]);
  return 2;
}
