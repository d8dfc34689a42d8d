// Tests of record recognition, field decoding, the 12-hour clock and the name test.
#include "activitylog/record_lines.h"

#include <string>

#include <gtest/gtest.h>

#include "fakes/record_loop_by_lines.h"

namespace {

// Builds a line the way the decoder takes it. The text runs up to its terminating NUL, so a line
// with a NUL inside it can't be made with this helper.
KeptLine Kept(const char* text)
{
    KeptLine line;
    Store(line, text);
    return line;
}

// Record and Texts are globals, and a decode leaves some texts as they were: KindText survives an
// unknown kind code, for one. The reset before a test gives it empty texts to start from, and the
// reset after it keeps its last record from reaching whatever runs next in the same process.
class RecordDecoderTest : public testing::Test {
protected:
    void SetUp() override { ResetActivityLog(); }
    void TearDown() override { ResetActivityLog(); }
};

// ---- Record lines ----

TEST_F(RecordDecoderTest, OnlyUpperCaseYOrNStartsARecord)
{
    struct Case {
        const char* line;
        bool        start;
    };
    // The accepted lines are a full record and a bare "N", so the first character alone decides.
    // The rejected ones have a lower-case flag, a flag pushed to column 2, no characters at all,
    // or other text.
    const Case cases[] = {
        { "Y 880315 2105 24 - JOHN SMITH", true },
        { "N", true },
        { "y 880315 2105 24 - JOHN SMITH", false },
        { "n 880315", false },
        { " Y 880315", false },
        { "", false },
        { "-- caller hung up --", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LogLine line;
        Store(line, c.line);
        EXPECT_EQ(c.start, IsRecordStart(line));
    }
}

TEST_F(RecordDecoderTest, DateKeyIsColumnsThreeToEight)
{
    struct Case {
        const char* line;
        const char* key;
    };
    // Columns count from 1. In "N x88031599" the key starts at the "x" in column 3 and stops after
    // six characters, dropping "599"; nothing asks for digits. A line that ends before column 3
    // gives an empty key.
    const Case cases[] = {
        { "Y 880315 2105 24 - JOHN SMITH", "880315" },
        { "Y 8803", "8803" },  // short line: short key
        { "Y ", "" },
        { "Y", "" },
        { "N x88031599", "x88031" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.key, AsString(RecordDateKey(Kept(c.line))));
    }
}

// The window test compares keys as numbers; they must order as the texts do.
TEST_F(RecordDecoderTest, DateKeyOrdersAsItsText)
{
    // The list mixes prefixes of one another ("", "0", "00", "000000"), non-digits, bytes above
    // 0x7F and a NUL inside a key, which are the places where a numeric order could part from the
    // text order. Two literals are split on purpose: "\x80" would take the following digits into
    // its escape, and "\0" would read "31" as more octal digits. The explicit length 6 keeps the
    // NUL and what follows it.
    const std::string keys[] = {
        "",
        "0",
        "00",
        "000000",
        "000131",
        "8803",
        "88031",
        "880315",
        "880316",
        "881",
        "991231",
        "999999",
        " 88031",
        "x88031",
        "\x80"
        "80315",
        "\xff",
        std::string("88\0"
                    "315",
                    6),
    };
    // Goes through the full square, so a pair is tried in both directions and a key is also tried
    // against itself. The keys are all different, so only those self-pairs may come out equal; "0"
    // and "00" must get different numbers although they differ in length alone.
    for (const std::string& a : keys) {
        for (const std::string& b : keys) {
            SCOPED_TRACE(testing::Message()
                         << testing::PrintToString(a) << " against " << testing::PrintToString(b));
            BoundedText<12> ka, kb;
            // Stored by pointer and size, since a C string would end at the NUL inside the last
            // key.
            Store(ka, a.data(), a.size());
            Store(kb, b.data(), b.size());
            int      by_text = Compare(ka, kb);
            uint64_t oa = DateKeyOrder(ka), ob = DateKeyOrder(kb);
            // Checking "less" and "equal" settles "greater" too, as it is what remains when both
            // are false. Compare is the reference here: the test asks that the numbers agree with
            // it, not for a particular order of its own.
            EXPECT_EQ(by_text < 0, oa < ob);
            EXPECT_EQ(by_text == 0, oa == ob);
        }
    }
    // A record's order is that of its key, whatever lies past the key's columns.
    const char* const lines[] = {
        "Y 880315 2105 24 - JOHN SMITH",
        "Y 8803",
        "Y ",
        "Y",
        "N x88031599",
        ("N \xff"
         "88031"),
    };
    // LineDateOrder works on the raw line, while DateKeyOrder needs the key cut out first. Both
    // routes have to give the same number, also for lines that end inside the key or before it, or
    // dates taken by one route could not be compared with dates taken by the other.
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        KeptLine        first = Kept(line);
        BoundedText<12> key;
        Store(key, RecordDateKey(first));
        EXPECT_EQ(DateKeyOrder(key), LineDateOrder(first.Chars, first.Length));
    }
}

// ---- Raw fields ----

TEST_F(RecordDecoderTest, RawFieldsComeFromTheirColumns)
{
    // Two input lines, then the expected raw fields: six from the first line and two from the
    // second.
    struct Case {
        const char* first;
        const char* second;
        const char* ansi;
        const char* date;
        const char* time;
        const char* speed;
        const char* kind;
        const char* name;
        const char* off_date;
        const char* off_time;
    };
    // On the first line the flag is column 1, the date 3 to 8, the time 10 to 13, the speed 15 and
    // 16, the kind 18 and the name 20 to 42. The second line has its date and time in the same
    // columns as the first. "Y 880315 21" is 11 characters long, so the time has 11 - 9 = 2 of its
    // four characters and the fields after it are empty.
    const Case cases[] = {
        { "Y 880315 2105 24 - JOHN SMITH", "  880315 2140", "Y", "880315", "2105", "24", "-", "JOHN SMITH",
          "880315", "2140" },
        { "N 880316 0930  L * NEW CALLER", "xx880316x0945xxxxx",  // second line columns 1-2, 9 unread
          "N", "880316", "0930", " L", "*", "NEW CALLER", "880316", "0945" },
        { "Y 880315", "",  // short lines: empty fields
          "Y", "880315", "", "", "", "", "", "" },
        { "Y 880315 21", "  8803", "Y", "880315", "21", "", "", "", "8803", "" },
        { "Y 880315 2105 24 -JOHN", "  880315 2140",  // column 19 is not read
          "Y", "880315", "2105", "24", "-", "OHN", "880315", "2140" },
        { "Y 880315 2105 24 - ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "  880315 2140",  // 23 name columns
          "Y", "880315", "2105", "24", "-", "ABCDEFGHIJKLMNOPQRSTUVW", "880315", "2140" },
        { "Y 880315 2105 24 -   BLANKS AROUND  ", "  880315 2140", "Y", "880315", "2105", "24", "-",
          "  BLANKS AROUND  ", "880315", "2140" },
    };
    // There is no reset between rows. The decoder sets the length of each raw field anew, so the
    // empty fields of the short rows also show that nothing is left from the longer row decoded
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        DecodeRecord(Kept(c.first), Kept(c.second), TextVocabulary::Screen);
        EXPECT_EQ(c.ansi, AsString(Record.AnsiFlag));
        EXPECT_EQ(c.date, AsString(Record.LoginDate));
        EXPECT_EQ(c.time, AsString(Record.LoginTime));
        EXPECT_EQ(c.speed, AsString(Record.Speed));
        EXPECT_EQ(c.kind, AsString(Record.Kind));
        EXPECT_EQ(c.name, AsString(Record.Name));
        EXPECT_EQ(c.off_date, AsString(Record.LogoffDate));
        EXPECT_EQ(c.off_time, AsString(Record.LogoffTime));
    }
}

// ---- Display texts ----

TEST_F(RecordDecoderTest, TextsInBothVocabularies)
{
    // Expected texts as they are displayed, in contrast to the raw columns tested above. The
    // vocabulary changes only the kind word and the local-entry word; dates, times and the flag
    // text read the same in both.
    struct Case {
        const char*    first;
        const char*    second;
        TextVocabulary vocabulary;
        const char*    ansi;
        const char*    date;
        const char*    time;
        const char*    am_pm;
        const char*    off_date;
        const char*    off_time;
        const char*    off_am_pm;
        const char*    speed;
        const char*    kind;
        const char*    name;
    };
    const TextVocabulary S = TextVocabulary::Screen, R = TextVocabulary::Report;
    // A short date is still assembled piece by piece: "8803" gives month "03", no day and year
    // "88", hence "03//88", and an empty date leaves just the two slashes. An empty time reads as
    // hour 0, which becomes 12 with " am ", and has no colon or minutes to add, hence "12". The
    // speed gets "00" appended whatever it holds, so "L " turns into "L 00" and an empty speed
    // into "00".
    const Case           cases[] = {
                  { "Y 880315 2105 24 - JOHN SMITH", "  880315 2140", S, "YES", "03/15/88", " 9:05", " pm ", "03/15/88",
                    " 9:40", " pm ", "2400", "VISIBLE   LOGIN ", "JOHN SMITH" },
                  { "Y 880315 2105 24 - JOHN SMITH", "  880315 2140", R, "YES", "03/15/88", " 9:05", " pm ", "03/15/88",
                    " 9:40", " pm ", "2400", "V", "JOHN SMITH" },
                  { "N 880307 0005  L * NEW CALLER", "  880308 1230", S, "NO ", "03/07/88", "12:05", " am ", "03/08/88",
                    "12:30", " pm ", "LOCAL ENTRY", "*NEW USER LOGIN*", "NEW CALLER" },
                  { "N 880307 0005  L * NEW CALLER", "  880308 1230", R, "NO ", "03/07/88", "12:05", " am ", "03/08/88",
                    "12:30", " pm ", "LOC!", "*", "NEW CALLER" },
                  { "Y 991231 2359 96 + SYSOP", "  000101 0000", S, "YES", "12/31/99", "11:59", " pm ", "01/01/00",
                    "12:00", " am ", "9600", "INVISIBLE LOGIN ", "SYSOP" },
                  { "Y 991231 2359 96 + SYSOP", "  000101 0000", R, "YES", "12/31/99", "11:59", " pm ", "01/01/00",
                    "12:00", " am ", "9600", "I", "SYSOP" },
                  // The last line of a log gets an empty second line.
                  { "Y 880315 2105 12 - JOHN SMITH", "", R, "YES", "03/15/88", " 9:05", " pm ", "//", "12", " am ",
                    "1200", "V", "JOHN SMITH" },
                  // Only exactly " L" is a local entry.
                  { "N 880315 2105 L  - A", "  880315 2140", S, "NO ", "03/15/88", " 9:05", " pm ", "03/15/88", " 9:40",
                    " pm ", "L 00", "VISIBLE   LOGIN ", "A" },
                  { "N 880315 2105  l - A", "  880315 2140", R, "NO ", "03/15/88", " 9:05", " pm ", "03/15/88", " 9:40",
                    " pm ", " l00", "V", "A" },
                  // A bare flag: every other field is empty and the kind stays as it was.
                  { "Y", "", S, "YES", "//", "12", " am ", "//", "12", " am ", "00", "", "" },
                  { "N 8803", "  88", R, "NO ", "03//88", "12", " am ", "//88", "12", " am ", "00", "", "" },
    };
    for (const Case& c : cases) {
        // The same line appears once for each vocabulary, so the trace names the vocabulary to
        // tell the two rows apart.
        SCOPED_TRACE(testing::Message() << c.first << (c.vocabulary == S ? " (screen)" : " (report)"));
        // Needed for the rows without a kind column: they expect an empty kind text, and without
        // the reset they would still show the word of the row before, such as "V".
        ResetActivityLog();
        DecodeRecord(Kept(c.first), Kept(c.second), c.vocabulary);
        const RecordTexts& t = Texts;
        EXPECT_EQ(c.ansi, AsString(t.AnsiText));
        EXPECT_EQ(c.date, AsString(t.LoginDateText));
        EXPECT_EQ(c.time, AsString(t.LoginTimeText));
        EXPECT_EQ(c.am_pm, AsString(t.LoginAmPm));
        EXPECT_EQ(c.off_date, AsString(t.LogoffDateText));
        EXPECT_EQ(c.off_time, AsString(t.LogoffTimeText));
        EXPECT_EQ(c.off_am_pm, AsString(t.LogoffAmPm));
        EXPECT_EQ(c.speed, AsString(t.SpeedText));
        EXPECT_EQ(c.kind, AsString(t.KindText));
        EXPECT_EQ(c.name, AsString(t.NameText));
    }
}

TEST_F(RecordDecoderTest, UnknownKindKeepsTheTextOfTheRecordDecodedBefore)
{
    // One decode in a running sequence, with the kind text expected after it.
    struct Step {
        const char*    first;
        TextVocabulary vocabulary;
        const char*    kind;
    };
    const TextVocabulary S = TextVocabulary::Screen, R = TextVocabulary::Report;
    // The order of the steps matters, as an unknown code expects the word left by an earlier step.
    // The third step asks for the report vocabulary and still gets the screen word, because the
    // stored text is kept and not looked up again. The last step shows that a known code replaces
    // a kept word.
    const Step           steps[] = {
                  { "Y 880315 2105 24 ? A", S, "" },  // nothing decoded before
                  { "Y 880315 2105 24 - A", S, "VISIBLE   LOGIN " },
                  { "Y 880315 2105 24 ? A", R, "VISIBLE   LOGIN " },  // kept word for word, whatever vocabulary
                  { "Y 880315 2105 24 + A", R, "I" },
                  { "Y 880315 2105 24 x A", S, "I" },
                  { "Y 880315", S, "I" },  // no kind column at all
                  { "Y 880315 2105 24 * A", S, "*NEW USER LOGIN*" },
    };
    // A reset inside this loop would defeat the test: the carried text lives in Texts between the
    // calls.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.first);
        DecodeRecord(Kept(s.first), Kept("  880315 2140"), s.vocabulary);
        EXPECT_EQ(s.kind, AsString(Texts.KindText));
    }
    // The last step left "*NEW USER LOGIN*" behind. The same unknown code now has to give an empty
    // text, which shows that the reset clears the carried word as well.
    ResetActivityLog();
    DecodeRecord(Kept("Y 880315 2105 24 ? A"), Kept(""), TextVocabulary::Screen);
    EXPECT_EQ("", AsString(Texts.KindText));
}

// ---- 12-hour clock ----

TEST_F(RecordDecoderTest, TwelveHourTimes)
{
    struct Case {
        const char* hhmm;
        const char* time;
        const char* am_pm;
    };
    // Texts of four or more characters that start with two decimal digits are converted in place;
    // the others go through the general reading of the hour, and the rows cover both routes.
    // "$f15" reads as hour 15, so 15 - 12 = 3 and " 3:15" with " pm ". "-530" reads as -5, which
    // is below 12 and not 0, so it stays, and its two characters need no blank in front. "093" is
    // too short for the quick route and is first split as "09:3".
    const Case cases[] = {
        { "0005", "12:05", " am " }, { "0930", " 9:30", " am " },
        { "1159", "11:59", " am " }, { "1200", "12:00", " pm " },
        { "1230", "12:30", " pm " }, { "1300", " 1:00", " pm " },
        { "2359", "11:59", " pm " }, { "0000", "12:00", " am " },
        { "2400", "12:00", " pm " },                               // 24 - 12 is 12: still pm
        { "9930", "87:30", " pm " },                               // nothing checks the range
        { "xx30", "12:30", " am " },                               // not a number: hour 0
        { " 930", " 9:30", " am " },                               // leading blank skipped
        { "+930", " 9:30", " am " }, { "-530", "-5:30", " am " },  // negative hours stay as they are
        { "-030", "12:30", " am " }, { "9 30", "12:30", " am " },  // a trailing blank spoils the number
        { "  30", "12:30", " am " },                               // only blanks: nothing to convert
        { "+ 30", "12:30", " am " },                               // sign without a digit
        { "$A00", "10:00", " am " },                               // "$" takes a hexadecimal digit
        { "$f15", " 3:15", " pm " },                               // of either case
        { "$x00", "12:00", " am " },                               // "$" without one
        { "$ 00", "12:00", " am " }, { "1:30", "12:30", " am " },  // hour "1:" is not a number
        { "093", " 9:3", " am " },                                 // short times give short texts
        { "12", "12:", " pm " },     { "7", "12", " am " },        // "7:" is not a number either
        { "", "12", " am " },        { "0930 and more", " 9:30", " am " },  // only four characters are read
        { "1000", "10:00", " am " }, { "0100", " 1:00", " am " },
        { "12ab", "12:ab", " pm " },  // the minutes are copied as they stand
        { "0x30", "12:30", " am " },  // "0x" is not a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hhmm);
        // The conversion is called directly with its own texts, so these cases depend neither on
        // the columns of a line nor on the global record.
        BoundedText<12> hhmm;
        Store(hhmm, c.hhmm);
        BoundedText<6> time;
        BoundedText<4> am_pm;
        TwelveHourTime(hhmm, time, am_pm);
        EXPECT_EQ(c.time, AsString(time));
        EXPECT_EQ(c.am_pm, AsString(am_pm));
    }
}

// ---- Name test ----

TEST_F(RecordDecoderTest, NameMustMatchExactly)
{
    struct Case {
        const char* first;
        const char* user_name;
        bool        selected;
    };
    // The name runs from column 20 to the end of the line or to column 42, so a blank typed after
    // it counts as part of it. A line that ends at the kind has an empty name, which an empty user
    // name matches. In the rows that differ in one character, the difference is at position 1, 8,
    // 9, 16, 17 or 23: the edges of words of eight characters, where a comparison done word by
    // word could miss one.
    const Case cases[] = {
        { "Y 880315 2105 24 - JOHN SMITH", "*", true },
        { "Y 880315 2105 24 - JOHN SMITH", "JOHN SMITH", true },
        { "Y 880315 2105 24 - JOHN SMITH", "JOHN", false },
        { "Y 880315 2105 24 - JOHN SMITH", "john smith", false },   // case counts
        { "Y 880315 2105 24 - JOHN SMITH", "JOHN SMITH ", false },  // blanks count
        { "Y 880315 2105 24 - JOHN SMITH ", "JOHN SMITH", false },
        { "Y 880315 2105 24 - JOHN SMITH", "**", false },  // only a lone "*" is a wildcard
        { "Y 880315 2105 24 - JOHN SMITH", "", false },
        { "Y 880315 2105 24 -", "", true },  // no name on the line
        { "Y 880315 2105 24 -", "*", true },
        { "Y 880315 2105 24 -", "JOHN", false },
        { "Y 880315 2105 24 - *", "*", true },
        // Both sides are cut to 23 characters before they are compared.
        { "Y 880315 2105 24 - ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true },
        { "Y 880315 2105 24 - ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVW", true },
        { "Y 880315 2105 24 - ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUV", false },
        // Names of 23 that differ in one character only, at each end of the
        // three words the name is compared in: the 23rd is column 42.
        { "Y 880315 2105 24 - ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHIJKLMNOPQRSTUVX", false },
        { "Y 880315 2105 24 - ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVX", false },
        { "Y 880315 2105 24 - ABCDEFGHIJKLMNOPQRSTUVW", "xBCDEFGHIJKLMNOPQRSTUVW", false },
        { "Y 880315 2105 24 - ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGxIJKLMNOPQRSTUVW", false },
        { "Y 880315 2105 24 - ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHxJKLMNOPQRSTUVW", false },
        { "Y 880315 2105 24 - ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHIJKLMNOxQRSTUVW", false },
        { "Y 880315 2105 24 - ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHIJKLMNOPxRSTUVW", false },
        { "Y 880315 2105 24 - ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHIJKLMNOPQRSTUVW", true },
    };
    for (const Case& c : cases) {
        // Quotes around both texts make trailing blanks and empty names visible in a failure
        // message.
        SCOPED_TRACE(testing::Message() << '"' << c.first << "\" with \"" << c.user_name << '"');
        KeptLine first = Kept(c.first);
        // NameSelected is given only the user name, so the line has to be decoded first; the
        // vocabulary has no part in the result.
        DecodeRecord(first, Kept("  880315 2140"), TextVocabulary::Report);
        // Holds 23 characters, as many as the name columns, so a user name of 26 letters is
        // compared up to its "W".
        BoundedText<23> user_name;
        Store(user_name, c.user_name);
        EXPECT_EQ(c.selected, NameSelected(user_name));
        // The same test on the line itself, as the record loop makes it.
        EXPECT_EQ(c.selected, LineNameSelected(first.Chars, first.Length, MakeNamePattern(user_name)));
    }
}

// A name holding a character that stands for no byte of the log (shown as
// "?") matches no line, not even one that holds a "?" there.
TEST_F(RecordDecoderTest, ANameThatMatchesNothingSelectsNoLine)
{
    BoundedText<23> user_name;
    // These names would otherwise select something: the first two are spelled exactly as on one of
    // the lines below, and a lone "*" selects any name.
    for (const char* name : { "?UKASZ", "?", "*" }) {
        Store(user_name, name);
        // The second argument marks the name as one that can match nothing, and it has to win over
        // both an equal text and the wildcard.
        const NamePattern pattern = MakeNamePattern(user_name, true);
        for (const char* line : { "Y 880315 2105 24 - ?UKASZ", "Y 880315 2105 24 - ?", "Y 880315 2105 24 - *",
                                  "Y 880315 2105 24 -", "Y 880315 2105 24 - ABCDEFGHIJKLMNOPQRSTUVWXYZ" }) {
            SCOPED_TRACE(testing::Message() << '"' << line << "\" with \"" << name << '"');
            KeptLine first = Kept(line);
            // The line is tested directly, without decoding it, as the pattern and the raw
            // characters are all this test needs.
            EXPECT_FALSE(LineNameSelected(first.Chars, first.Length, pattern));
        }
    }
}

}  // namespace
