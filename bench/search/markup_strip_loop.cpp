// The yardstick of a find's CPU time: a plain loop that reads the same month
// files (DIR/DATA1/DIARY*.DAT, whole, with read()) and strips their RTF
// markup byte by byte (braces, control words with their parameter and
// delimiting space, \'hh escapes made one byte), counting what is left. It
// knows nothing of records, keys, code pages or Unicode and finds nothing:
// what it costs is what any search of those bytes must at least spend.
//
//   markup_strip_loop DIR      prints the files, bytes read and bytes kept

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isLetter(unsigned char c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The bytes of text left in data after its markup, and a sum of them so that
// the loop cannot be left out.
void strip(const unsigned char *p, const unsigned char *end, unsigned long long &kept, unsigned long long &sum)
{
    while (p < end) {
        const unsigned char c = *p++;
        if (c == '{' || c == '}' || c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            ++kept;
            sum += c;
            continue;
        }
        if (p == end)
            break;
        if (isLetter(*p)) {
            while (p < end && isLetter(*p))
                ++p;
            if (p < end && *p == '-')
                ++p;
            while (p < end && isDigit(*p))
                ++p;
            if (p < end && *p == ' ')
                ++p;
        } else if (*p == '\'' && end - p >= 3) {
            ++kept;
            sum += p[1] + p[2];
            p += 3;
        } else {
            ++kept;
            sum += *p++;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: markup_strip_loop DIR\n");
        return 2;
    }
    const std::string dataDir = std::string(argv[1]) + "/DATA1";
    DIR *dir = opendir(dataDir.c_str());
    if (!dir) {
        std::perror(dataDir.c_str());
        return 2;
    }
    std::vector<unsigned char> buffer;
    unsigned long long files = 0, bytes = 0, kept = 0, sum = 0;
    while (const dirent *entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, "DIARY", 5) != 0)
            continue;
        const int fd = openat(dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st { };
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            buffer.resize(size_t(st.st_size));
            size_t got = 0;
            while (got < buffer.size()) {
                const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
                if (n <= 0)
                    break;
                got += size_t(n);
            }
            strip(buffer.data(), buffer.data() + got, kept, sum);
            bytes += got;
            ++files;
        }
        close(fd);
    }
    closedir(dir);
    std::printf("%llu files, %llu bytes read, %llu bytes kept (sum %llu)\n", files, bytes, kept, sum);
    return 0;
}
