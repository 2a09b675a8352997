// Holds a file the way another program would, until its standard input closes.
// Usage: fileholder open|posix|flock PATH
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const int fd = open(argv[2], O_RDWR);
    if (fd < 0)
        return 1;
    if (std::strcmp(argv[1], "posix") == 0) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLK, &lock) != 0)
            return 1;
    } else if (std::strcmp(argv[1], "flock") == 0) {
        if (flock(fd, LOCK_EX) != 0)
            return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
