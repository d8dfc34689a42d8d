// The floors a report's writes set: copies a file to another in writes of a
// given size (the last one shorter), reading it in 64 KiB pieces, or in
// pieces of the write size where that is larger. 128 bytes is one write per
// report block; 65536 the floor the report is held to; 262144 the batches
// the report hands over.
//
// Usage: copy_blocks WRITE-SIZE FROM TO
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    constexpr size_t kLargest = 256 * 1024;
    size_t           block = argc == 4 ? std::strtoul(argv[1], nullptr, 10) : 0;
    if (block == 0 || block > kLargest) {
        std::fprintf(stderr, "usage: copy_blocks WRITE-SIZE FROM TO (WRITE-SIZE 1 to 262144)\n");
        return 2;
    }
    const size_t read_size = block > 64 * 1024 ? block : 64 * 1024;
    int          in = open(argv[2], O_RDONLY);
    int          out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0) {
        std::perror("copy_blocks: open");
        return 1;
    }
    static char buffer[kLargest];
    ssize_t     got;
    while ((got = read(in, buffer, read_size)) > 0) {
        for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(block)) {
            size_t count = static_cast<size_t>(got - at) < block ? static_cast<size_t>(got - at) : block;
            if (write(out, buffer + at, count) != static_cast<ssize_t>(count)) {
                std::perror("copy_blocks: write");
                return 1;
            }
        }
    }
    if (got < 0 || close(out) != 0) {
        std::perror("copy_blocks");
        return 1;
    }
    return 0;
}
