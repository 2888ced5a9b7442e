#include "client/platform/storage/stored_form.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel::test {
namespace {

StoredForm Form(char letter, std::string_view content) {
    return {letter, Bytes(content.begin(), content.end())};
}

TEST(StoredForm, AValueReadFromTheDiskIsWrittenAgainAsItWasRead) {
    // A text of broken UTF-8, short and kept as it is, or long and packed: both read the same, and so write back.
    for (const std::size_t length : {10u, 3000u}) {
        const std::string broken = std::string(length, 'a') + "\xC3(\xFF";
        const StoredValue read = Form('s', broken).Value();
        EXPECT_EQ(std::get<std::string>(read), std::string(length, 'a') + "\xEF\xBF\xBD(\xEF\xBF\xBD");
        EXPECT_EQ(StoredForm::Of(read, false).Value(), read) << length;
    }
    EXPECT_EQ(Form('i', "-42").Value(), StoredValue(std::int32_t{-42}));
    EXPECT_EQ(Form('b', "True").Value(), StoredValue(true));
}

TEST(StoredForm, AMalformedValueIsAFormatError) {
    for (const auto& [letter, content] : std::vector<std::pair<char, std::string>>{
             {'i', "12x"}, {'b', "maybe"}, {'l', ""}, {'f', "one"}, {'z', "not packed"}, {'q', "1"}}) {
        EXPECT_THROW(Form(letter, content).Value(), FormatError) << letter << content;
    }
}

}  // namespace
}  // namespace quorvel::test
