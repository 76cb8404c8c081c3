#include "messages/error.h"

#include <gtest/gtest.h>

#include "support/scripted_prompts.h"

using namespace kitloom::messages;
using kitloom::testing::ScriptedPrompts;

namespace {

TEST(Message, JoinsItsPiecesInOrderAndFillsOnlyTheTablesFormats) {
    // A path with "%s" in it is words from outside the table: it is never read as a format.
    Message message = Message::Verbatim("/images/100%s.bin").Append(" ").Append(StringId::NotRawImage);
    EXPECT_EQ(message.Text(), "/images/100%s.bin " + std::string(LoadString(StringId::NotRawImage)));
    EXPECT_EQ(message.Id(), StringId::NotRawImage);
    EXPECT_TRUE(message.Values().empty());

    Message write(StringId::WriteError, {"out%s.tex"});
    write.Append("\n").Append("No space left on device");
    EXPECT_EQ(write.Text(), "Error writing out%s.tex\nNo space left on device");
    EXPECT_EQ(write.Id(), StringId::WriteError);
    EXPECT_EQ(write.Values(), std::vector<std::string>{"out%s.tex"});
    EXPECT_FALSE(Message::Verbatim("words").Id().has_value());
}

TEST(Error, IsShownMessageByMessageWithIconsAndCaptions) {
    Error error(StringId::WriteError, {"a.bin"}, Icon::Error);
    error.Then(Message(StringId::ImageNotFound).WithCaption(StringId::SuccessCaption));
    EXPECT_EQ(error.Id(), StringId::WriteError);
    EXPECT_TRUE(error.Has(StringId::ImageNotFound));
    EXPECT_FALSE(error.Has(StringId::NotRawImage));

    ScriptedPrompts prompts;
    Show(prompts, error);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].text, "Error writing a.bin");
    EXPECT_EQ(prompts.shown[0].icon, Icon::Error);
    EXPECT_EQ(prompts.shown[0].caption, "");
    EXPECT_EQ(prompts.shown[1].text, LoadString(StringId::ImageNotFound));
    EXPECT_EQ(prompts.shown[1].caption, LoadString(StringId::SuccessCaption));
    EXPECT_EQ(error.Text(), "Error writing a.bin\n\n" + std::string(LoadString(StringId::ImageNotFound)));
}

TEST(Result, HoldsTheValueOrTheError) {
    Result<int> fine = 7;
    ASSERT_TRUE(fine);
    EXPECT_EQ(*fine, 7);
    Result<int> failed = Error(StringId::WriteError, {"x"});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().Id(), StringId::WriteError);

    Result<void> done;
    EXPECT_TRUE(done);
    Result<void> refused = Message(StringId::ImageNotFound);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Id(), StringId::ImageNotFound);
}

TEST(Ask, IsAYesNoQuestionAnsweredByThePrompts) {
    ScriptedPrompts prompts;
    prompts.Answering(Answer::Yes).Answering(Answer::No);
    EXPECT_TRUE(Ask(prompts, Message(StringId::NotRawImage, {}, Icon::Information)));
    EXPECT_FALSE(Ask(prompts, Message(StringId::NotRawImage)));
    EXPECT_EQ(prompts.shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(prompts.unexpectedQuestions, 0);
}

} // namespace
