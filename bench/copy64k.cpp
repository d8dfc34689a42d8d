// The floor of writing a report at all: copies a file to another in 64 KiB
// reads and writes, as many bytes per call as the report hands over.
//
// Usage: copy64k FROM TO
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy64k FROM TO\n");
        return 2;
    }
    int in = open(argv[1], O_RDONLY);
    int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0) {
        std::perror("copy64k: open");
        return 1;
    }
    static char buffer[64 * 1024];
    ssize_t     got;
    while ((got = read(in, buffer, sizeof(buffer))) > 0) {
        if (write(out, buffer, static_cast<size_t>(got)) != got) {
            std::perror("copy64k: write");
            return 1;
        }
    }
    if (got < 0 || close(out) != 0) {
        std::perror("copy64k");
        return 1;
    }
    return 0;
}
