// Synthetic ACTIVITY.LOG for the benchmarks: twenty years of caller sessions,
// the same bytes for the same size and random start value.
//
// Usage: make_log SIZE [START [OUT]]
//   SIZE   bytes, with an optional K, M or G (binary) suffix, e.g. 1G or 8M;
//          the log ends with the last whole record that fits
//   START  random start value (default 1)
//   OUT    file to write (default: standard output)
//
// What a BBS writes: CR LF line ends, a two-line record per login ("Y"/"N",
// date, time, speed or " L" for the console, kind "-" "+" "*", name; then the
// logoff date and time), and between records the lines of what the caller
// did, none of them starting with "Y" or "N". Dates run from 01/01/80 to the
// end of 1999 at an even pace through the file, so two-digit years order as
// text. A few records carry a damaged kind code, which the report shows as
// the kind of the record before.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// ---- Random numbers ----

uint64_t RandomState = 1;

// splitmix64: fast, and every start value gives a good stream.
uint64_t NextRandom()
{
    uint64_t z = (RandomState += UINT64_C(0x9E3779B97F4A7C15));
    z = (z ^ (z >> 30)) * UINT64_C(0xBF58476D1CE4E5B9);
    z = (z ^ (z >> 27)) * UINT64_C(0x94D049BB133111EB);
    return z ^ (z >> 31);
}

// 0 .. n-1.
uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((NextRandom() >> 32) * n) >> 32); }

// ---- Output ----

constexpr size_t kOutBlock = 1 << 20;
char             OutBuffer[kOutBlock + 4096];  // the slack holds the record being built
size_t           OutUsed = 0;
FILE*            Out = nullptr;

void FlushOut()
{
    if (OutUsed != 0 && std::fwrite(OutBuffer, 1, OutUsed, Out) != OutUsed) {
        std::perror("make_log: write");
        std::exit(1);
    }
    OutUsed = 0;
}

void Put(std::string_view s)
{
    std::memcpy(OutBuffer + OutUsed, s.data(), s.size());
    OutUsed += s.size();
}

void PutChar(char c) { OutBuffer[OutUsed++] = c; }

void PutTwoDigits(int v)
{
    PutChar(static_cast<char>('0' + v / 10));
    PutChar(static_cast<char>('0' + v % 10));
}

void PutLineEnd()
{
    PutChar('\r');
    PutChar('\n');
}

// ---- Calendar ----

struct Date {
    int Year;   // 1980..1999
    int Month;  // 1..12
    int Day;    // 1..31
};

constexpr int kFirstYear = 1980;
constexpr int kYears = 20;

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

int DaysInSpan()
{
    int days = 0;
    for (int y = kFirstYear; y < kFirstYear + kYears; ++y) days += LeapYear(y) ? 366 : 365;
    return days;
}

void NextDay(Date& d)
{
    if (++d.Day <= DaysInMonth(d.Year, d.Month)) return;
    d.Day = 1;
    if (++d.Month <= 12) return;
    d.Month = 1;
    ++d.Year;
}

// yymmdd
void PutDateKey(const Date& d)
{
    PutTwoDigits(d.Year % 100);
    PutTwoDigits(d.Month);
    PutTwoDigits(d.Day);
}

// ---- Callers ----

constexpr std::string_view kFirstNames[] = {
    "JOHN",   "MARY",  "PETER",  "SUSAN",  "TOM",  "LINDA",     "DAVID", "KAREN", "MIKE",  "LISA",
    "JAMES",  "NANCY", "ROBERT", "BETTY",  "BILL", "DONNA",     "STEVE", "CAROL", "FRANK", "SANDRA",
    "GEORGE", "RUTH",  "ED",     "SHARON", "PAUL", "ALEXANDRA", "KEVIN", "LAURA", "GARY",  "ANN",
};
constexpr std::string_view kLastNames[] = {
    "SMITH",
    "JONES",
    "BROWN",
    "MILLER",
    "DAVIS",
    "WILSON",
    "MOORE",
    "TAYLOR",
    "CLARK",
    "LEWIS",
    "WALKER",
    "HALL",
    "YOUNG",
    "KING",
    "WRIGHT",
    "HILL",
    "GREEN",
    "BAKER",
    "NELSON",
    "CARTER",
    "O'BRIEN",
    "VAN DYKE",
    "CONSTANTINOPOLOUS",
    "MACGILLICUDDY-SMYTHE",
};
constexpr size_t   kFirstCount = sizeof(kFirstNames) / sizeof(kFirstNames[0]);
constexpr size_t   kLastCount = sizeof(kLastNames) / sizeof(kLastNames[0]);
constexpr uint32_t kCallers = 400;  // of the 720 combinations, the board's members

// Caller 0 is the sysop; the others are first and last names, spread so that
// neighbouring callers do not share a first name.
void PutCallerName(uint32_t caller)
{
    if (caller == 0) {
        Put("SYSOP");
        return;
    }
    uint32_t k = caller - 1;
    Put(kFirstNames[k % kFirstCount]);
    PutChar(' ');
    Put(kLastNames[(k / kFirstCount + k) % kLastCount]);
}

// Some callers ring every day and most now and then: caller k is picked about
// as often as 1/(k+1), which puts JOHN SMITH (caller 1) at a few percent. The
// weights are integers so that every machine picks the same callers.
uint64_t CallerBound[kCallers];  // running sum of the weights up to caller k

void MakeCallerBounds()
{
    uint64_t sum = 0;
    for (uint32_t k = 0; k < kCallers; ++k) {
        sum += (UINT64_C(1) << 24) / (k + 1);
        CallerBound[k] = sum;
    }
}

uint32_t PickCaller()
{
    uint64_t r = (NextRandom() >> 8) % CallerBound[kCallers - 1];
    uint32_t low = 0, high = kCallers - 1;
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        if (r < CallerBound[mid]) high = mid;
        else low = mid + 1;
    }
    return low;
}

// ---- What callers do ----

constexpr std::string_view kFiles[] = {
    "GAMES.ARC", "PKZ110.EXE",  "QMODEM.ZIP", "TETRIS.ARC", "NEWS.TXT",
    "DOOM1.ZIP", "BBSLIST.TXT", "ANSI.COM",   "SCAN89.ZIP", "FONTS.ARC",
};
constexpr size_t kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);

void PutActivityLine(uint32_t caller)
{
    switch (Below(100) / 10) {
    case 0:
    case 1:
        Put("  Read ");
        if (uint32_t n = Below(60); n >= 10) PutTwoDigits(static_cast<int>(n));
        else PutChar(static_cast<char>('1' + n));
        Put(" messages");
        break;
    case 2:
    case 3:
        Put("  Downloaded ");
        Put(kFiles[Below(kFileCount)]);
        break;
    case 4:
        Put("  Uploaded ");
        Put(kFiles[Below(kFileCount)]);
        break;
    case 5: Put("  Paged the sysop"); break;
    case 6:
        Put("  Left a message for ");
        PutCallerName(PickCaller());
        break;
    case 7:
        Put("  Posted in conference ");
        PutChar(static_cast<char>('1' + Below(9)));
        break;
    case 8: Put(Below(2) ? "  Time limit reached" : "  Dropped carrier"); break;
    default:
        // Now and then an upload description runs past the 80 columns a reader keeps.
        Put("  Uploaded ");
        Put(kFiles[Below(kFileCount)]);
        if (Below(10) == 0) {
            Put(" - the latest version, with docs, sources and a sample configuration for ");
            PutCallerName(caller);
        }
        break;
    }
    PutLineEnd();
}

// ---- Records ----

struct Login {
    Date     When;
    int      Minute;  // minute of the day, 0..1439
    uint32_t Caller;
};

void PutRecord(const Login& login)
{
    bool local = login.Caller == 0 ? Below(4) != 0 : Below(200) == 0;
    PutChar(Below(5) < 3 ? 'Y' : 'N');
    PutChar(' ');
    PutDateKey(login.When);
    PutChar(' ');
    PutTwoDigits(login.Minute / 60);
    PutTwoDigits(login.Minute % 60);
    PutChar(' ');
    if (local) {
        Put(" L");
    } else {
        static constexpr std::string_view kSpeeds[] = { "03", "12", "12", "24", "24",
                                                        "24", "96", "96", "14", "19" };
        Put(kSpeeds[Below(10)]);
    }
    PutChar(' ');
    uint32_t kind = Below(1000);
    if (kind == 0) PutChar(' ');  // damaged: the BBS lost the kind
    else if (kind <= 60) PutChar('*');
    else if (kind <= 100 || (login.Caller == 0 && kind <= 400)) PutChar('+');
    else PutChar('-');
    PutChar(' ');
    PutCallerName(login.Caller);
    PutLineEnd();

    // Logoff: a few minutes to an hour and a half later, maybe past midnight.
    int  minute = login.Minute + 1 + static_cast<int>(Below(90));
    Date off = login.When;
    if (minute >= 1440 && off.Year == kFirstYear + kYears - 1 && off.Month == 12 && off.Day == 31)
        minute = 1439;  // the last caller of the century is cut off at midnight
    if (minute >= 1440) {
        minute -= 1440;
        NextDay(off);
    }
    Put("  ");
    PutDateKey(off);
    PutChar(' ');
    PutTwoDigits(minute / 60);
    PutTwoDigits(minute % 60);
    PutLineEnd();

    for (uint32_t n = Below(4); n > 0; --n) PutActivityLine(login.Caller);
}

// 1G, 8M, 512K or plain bytes; 0 when it does not read.
uint64_t ParseSize(const char* text)
{
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text) return 0;
    uint64_t unit = 1;
    if (*end == 'K' || *end == 'k') unit = UINT64_C(1) << 10;
    else if (*end == 'M' || *end == 'm') unit = UINT64_C(1) << 20;
    else if (*end == 'G' || *end == 'g') unit = UINT64_C(1) << 30;
    else if (*end != '\0') return 0;
    if (unit != 1 && end[1] != '\0') return 0;
    return value * unit;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: make_log SIZE [START [OUT]]\n");
        return 2;
    }
    uint64_t size = ParseSize(argv[1]);
    if (size == 0) {
        std::fprintf(stderr, "make_log: bad size %s\n", argv[1]);
        return 2;
    }
    MakeCallerBounds();
    RandomState = argc >= 3 ? std::strtoull(argv[2], nullptr, 10) : 1;
    Out = argc == 4 ? std::fopen(argv[3], "wb") : stdout;
    if (Out == nullptr) {
        std::perror("make_log: open");
        return 1;
    }

    // The day follows the share of the size written so far, so any size spans
    // the whole twenty years; within a day the logins follow one another.
    const uint64_t days = static_cast<uint64_t>(DaysInSpan());
    uint64_t       total = 0;
    Login          login = { { kFirstYear, 1, 1 }, 0, 0 };
    uint64_t       day_index = 0;

    Put("--- Activity log opened 01/01/80 ---");
    PutLineEnd();
    for (;;) {
        uint64_t position = total + OutUsed;
        uint64_t wanted_day = position * days / size;
        if (wanted_day >= days) wanted_day = days - 1;
        while (day_index < wanted_day) {
            NextDay(login.When);
            ++day_index;
            login.Minute = 0;
        }
        // Where this day's share of the file has got to sets the clock.
        uint64_t day_start = (day_index * size + days - 1) / days;
        uint64_t day_end = ((day_index + 1) * size + days - 1) / days;
        int      minute = static_cast<int>((position - day_start) * 1440 / (day_end - day_start + 1));
        if (minute > login.Minute) login.Minute = minute < 1440 ? minute : 1439;
        login.Caller = PickCaller();

        size_t before = OutUsed;
        PutRecord(login);
        if (total + OutUsed > size) {  // the last whole record that fits
            OutUsed = before;
            break;
        }
        if (OutUsed >= kOutBlock) {
            total += OutUsed;
            FlushOut();
        }
    }
    FlushOut();
    if (Out != stdout && std::fclose(Out) != 0) {
        std::perror("make_log: close");
        return 1;
    }
    return 0;
}
