// Every key of every terminal type in the terminal database, typed between
// digits: no key may enter a digit or swallow the digits typed after it.
#include "tests/support/expected_texts.hpp"
#include "tests/support/piped_run.hpp"
#include "tests/support/terminal_session.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// A pipe that cannot be opened gives an empty string, as a command that prints nothing does; the
// command's exit status is not looked at.
std::string output_of(const std::string& command)
{
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return text;
    char bytes[65536];
    for (std::size_t n; (n = std::fread(bytes, 1, sizeof bytes, pipe)) > 0;)
        text.append(bytes, n);
    pclose(pipe);
    return text;
}

// A string capability's value as infocmp writes it, decoded up to the
// comma that ends it.
std::string decode(const std::string& text, std::size_t& at)
{
    std::string value;
    while (at < text.size() && text[at] != ',') {
        char c = text[at++];
        if (c == '^' && at < text.size()) {
            char next = text[at++];
            // Control characters keep the low five bits: ^H is 0x48, so 0x08. DEL has no such form
            // and is written ^?.
            value += next == '?' ? '\x7f' : static_cast<char>(next & 0x1f);
        } else if (c == '\\' && at < text.size()) {
            char next = text[at++];
            if (next >= '0' && next <= '7') {
                int code = next - '0';
                // At most three octal digits: \033 goes 0, 3, 27, which is ESC, and a digit after
                // them is plain text.
                for (int digits = 1; digits < 3 && at < text.size() && text[at] >= '0' && text[at] <= '7'; ++digits)
                    code = code * 8 + text[at++] - '0';
                // Terminfo strings cannot hold a NUL, so \0 stands for the byte 0x80.
                value += code == 0 ? '\x80' : static_cast<char>(code);
            } else {
                static const std::map<char, char> named = {{'E', '\x1b'}, {'e', '\x1b'}, {'n', '\n'}, {'l', '\n'}, {'r', '\r'},
                                                           {'t', '\t'},   {'b', '\b'},   {'f', '\f'}, {'s', ' '}};
                auto found = named.find(next);
                // Any other escaped character stands for itself, so \, adds a comma here without
                // ending the value.
                value += found != named.end() ? found->second : next;
            }
        } else {
            value += c;
        }
    }
    return value;
}

// The two counts are only printed; the set keeps one copy of a key that many terminal types share.
struct key_database {
    std::size_t types = 0;
    std::size_t names = 0;
    std::set<std::string> keys; // every distinct key string
};

// The key capabilities (k...) of every entry; kmous begins a mouse report,
// not a key.
key_database read_key_database()
{
    key_database database;
    // The parse below needs -1, which puts one capability on a line; -x adds the user-defined
    // ones, where many modified keys are.
    std::string entries = output_of("for t in $(toe -a | cut -f1 | sort -u); do infocmp -1 -x -q \"$t\"; done 2>/dev/null");
    std::size_t at = 0;
    while (at < entries.size()) {
        std::size_t end = entries.find('\n', at);
        if (end == std::string::npos)
            end = entries.size();
        std::string line = entries.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        // Capability lines start with a tab, so a line without one opens a new entry.
        if (line[0] != '\t') {
            ++database.types;
            // The names, each ended by a bar, then the description.
            std::size_t bars = 0;
            for (char c : line)
                bars += c == '|';
            database.names += bars > 0 ? bars : 1;
            continue;
        }
        std::size_t equals = line.find('=');
        // Only string capabilities have an equals sign; flags and numbers are passed over. The
        // name lies between the tab and that sign: in a kcuu1 line equals is 6, so five characters
        // are compared.
        if (line.size() < 2 || line[1] != 'k' || equals == std::string::npos || line.compare(1, equals - 1, "kmous") == 0)
            continue;
        std::size_t value_at = equals + 1;
        std::string key = decode(line, value_at);
        if (!key.empty())
            database.keys.insert(key);
    }
    return database;
}

// ESC [ or ESC O, parameter bytes 0x30-0x3F, one final byte 0x40-0x7E or
// $; or the Linux console's ESC [ [ and one final byte.
bool is_well_formed(const std::string& key)
{
    if (key.size() < 3 || key[0] != '\x1b' || (key[1] != '[' && key[1] != 'O'))
        return false;
    // This form has to be taken before the loop, which would refuse its second [ (0x5B) as a
    // parameter byte.
    if (key.size() == 4 && key[1] == '[' && key[2] == '[')
        return key[3] >= 0x40 && key[3] <= 0x7e;
    // For ESC [ 1 ; 5 C this checks 1, ; and 5 and leaves C to the test of the last byte. ESC O P
    // has no parameters, so nothing is checked.
    for (std::size_t i = 2; i + 1 < key.size(); ++i)
        if (key[i] < 0x30 || key[i] > 0x3f)
            return false;
    char last = key.back();
    return (last >= 0x40 && last <= 0x7e) || last == '$';
}

// The piped run writes bare newlines, but the terminal turns each into CR LF, so its text needs
// this before the two are compared.
std::string with_crlf(const std::string& text)
{
    std::string shown;
    for (char c : text)
        shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return shown;
}

TEST(KeyDatabase, NoKeyOfAnyTerminalTypeEntersOrEatsADigit)
{
    // An empty answer means infocmp or this entry is absent, and then the test is skipped, not
    // failed.
    if (output_of("infocmp -x att605 2>/dev/null").empty())
        GTEST_SKIP() << "the whole terminal database (ncurses-term: toe, infocmp, att605) is not installed";
    key_database database = read_key_database();
    std::vector<std::string> keys;
    for (const std::string& key : database.keys)
        if (is_well_formed(key))
            keys.push_back(key);
    // A parse that found few keys would let the test pass with hardly anything typed.
    ASSERT_GE(keys.size(), 700u);
    std::printf("%zu terminal types, %zu names, %zu distinct key strings, %zu of them escape sequences typed here\n", database.types,
                database.names, database.keys.size(), keys.size());

    // Four keys a pass, between the digits of each entry: 64, 16, 640, 480.
    piped_run reference = run_piped("64\n16\n640\n480\nn\n");
    ASSERT_EQ(WEXITSTATUS(reference.wait_status), 0);
    // The last byte, the answer, is cut off because each pass below adds its own y or n.
    const std::string pass = with_crlf(reference.output.substr(0, reference.output.size() - 1));
    ASSERT_EQ(pass.find(with_crlf(expected::entries("64", "16", "640", "480"))), 0u);
    // The loop takes keys four at a time, so the last key is repeated to fill the final pass: 701
    // keys become 704.
    while (keys.size() % 4 != 0)
        keys.push_back(keys.back());

    launch_options options;
    terminal_session session = start_on_terminal(options);
    ASSERT_GT(session.pid, 0);
    ASSERT_TRUE(wait_for_output(session, expected::bits_line));
    std::string wanted;
    for (std::size_t i = 0; i < keys.size(); i += 4) {
        // Only the last pass answers n, which ends the program; y starts another pass in the same
        // session.
        bool last = i + 4 == keys.size();
        // Pasted: each pass in one write.
        type(session, "6" + keys[i] + "4\r1" + keys[i + 1] + "6\r64" + keys[i + 2] + "0\r48" + keys[i + 3] + "0\r" + (last ? "n" : "y"));
        wanted += pass + (last ? "n" : "y");
        ASSERT_TRUE(wait_for_output_size(session, wanted.size())) << session.output.substr(wanted.size() - pass.size() - 1);
        // A key that entered a 1 would turn 64 into 614, and one that ate a digit would leave 640
        // as 64, so the text would differ. The test stops at the first such pass and names its
        // four keys.
        if (session.output.compare(0, wanted.size(), wanted) != 0) {
            ADD_FAILURE() << "with the keys "
                          << testing::PrintToString(
                                 std::vector<std::string>(keys.begin() + static_cast<long>(i), keys.begin() + static_cast<long>(i) + 4))
                          << ": " << testing::PrintToString(session.output.substr(wanted.size() - pass.size() - 1));
            finish(session);
            return;
        }
    }
    // After the last n the program must end by itself with status 0.
    ASSERT_TRUE(wait_for_exit(session));
    EXPECT_TRUE(WIFEXITED(session.wait_status) && WEXITSTATUS(session.wait_status) == 0) << session.wait_status;
    finish(session);
}

} // namespace
