// The line and word reader of the plain-text content files.
#include "core/util/text_lines.h"

#include <charconv>

#include "platform/output.h"

// Splits a text into lines and each line into words, and passes the words to the caller's
// callback. TextLines_Read walks the text and calls TextLines_Words for each line. The words are
// views into the caller's text, not copies, so they hold only as long as that text does.
std::vector<std::string_view> TextLines_Words(std::string_view line) {
    const size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool TextLines_Number(std::string_view token, uint32_t limit, uint32_t& out) {
    const char* pEnd = token.data() + token.size();
    const auto [p, ec] = std::from_chars(token.data(), pEnd, out);
    // The parse must end at the token's end, so "12x" and an empty token fail. A value at or above
    // limit also returns false, but out has already been overwritten by then.
    return ec == std::errc{} && p == pEnd && out < limit;
}

int32_t TextLines_Read(std::string_view text, const char* pFile,
                       const std::function<const char*(const std::vector<std::string_view>& words)>& take) {
    int32_t number = 0, skipped = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so a reported number matches the line in the file.
        ++number;
        const size_t end = text.find('\n');
        const std::vector<std::string_view> words = TextLines_Words(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (words.empty()) continue;
        if (const char* pWhy = take(words)) {
            ++skipped;
            Plat_OutputF(EOutput::Error, "vantor: %s line %d skipped: %s\n", pFile, int(number), pWhy);
        }
    }
    return skipped;
}
