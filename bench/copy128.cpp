// The floor that 128-byte blocks set for a report: copies a file to another in
// 128-byte writes (the last one shorter), reading it in large pieces.
//
// Usage: copy128 FROM TO
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy128 FROM TO\n");
        return 2;
    }
    int in = open(argv[1], O_RDONLY);
    int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0) {
        std::perror("copy128: open");
        return 1;
    }
    constexpr size_t kBlock = 128;
    static char      buffer[64 * 1024];
    ssize_t          got;
    while ((got = read(in, buffer, sizeof(buffer))) > 0) {
        for (ssize_t at = 0; at < got; at += kBlock) {
            size_t count = static_cast<size_t>(got - at) < kBlock ? static_cast<size_t>(got - at) : kBlock;
            if (write(out, buffer + at, count) != static_cast<ssize_t>(count)) {
                std::perror("copy128: write");
                return 1;
            }
        }
    }
    if (got < 0 || close(out) != 0) {
        std::perror("copy128");
        return 1;
    }
    return 0;
}
