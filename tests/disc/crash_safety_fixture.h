#pragma once
// What the crash-safety tests share: a small disc on the disk, the expected image after one
// insertion, and the other process (disc_insert_child) that inserts, dies or holds the lock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "disc/disc_catalogue.h"
#include "disc/memory_image_store.h"
#include "disc_fixtures.h"
#include "platform/file.h"
#include "support/shown_catalogue.h"
#include "support/child_process.h"
#include "support/scripted_prompts.h"

namespace kitloom::disc {

using testing::Bytes;
using testing::ChildResult;
using testing::ReadBytes;
using testing::ScriptedPrompts;
using testing::TempFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

inline const std::string UndoneText = "An interrupted change to this image was undone: the image is as it was before that change.\n";
inline const std::string InUseText = "The image is in use by another Kitloom process; nothing was changed.\n";
// The step just after the journal is complete and flushed: header, 2 ranges, checksum, flush, folder.
inline const std::string FirstImageWriteStep = "7";
inline constexpr std::chrono::seconds ChildTimeout{120};

inline ChildResult RunInsertChild(const std::vector<std::string>& arguments) {
    return testing::RunChild(KITLOOM_INSERT_CHILD, arguments, ChildTimeout);
}

// The messages the child showed, in order.
inline std::vector<std::string> Messages(const std::string& err) {
    std::vector<std::string> messages;
    for (std::size_t at = 0, end; (end = err.find('\x1E', at)) != std::string::npos; at = end + 1)
        messages.push_back(err.substr(at, end - at));
    return messages;
}

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override {
        before = testing::SmallDisc().Build();
        WriteBytes(path, before);
        replacement = testing::Pattern(100, 31);  // smaller: the record changes too
        WriteBytes(source, replacement);
        // The expected new image, made once by a plain insertion.
        MemoryImageStore reference(before);
        ScriptedPrompts quiet;
        testing::ShownCatalogue catalogue(quiet);
        EXPECT_TRUE(catalogue.Open(reference) && catalogue.InsertFile(key, source));
        expected = reference.Image();
        ASSERT_NE(expected, before);
    }

    TempFolder folder;
    std::string path = folder.File("disc.bin");
    std::string source = folder.File("new.tex");
    std::string key = "\\BIN\\TEX_00.BIN";
    Bytes before, expected, replacement;
};

// Another Kitloom process in the middle of an insertion: a child that holds the image's
// write lock until Release() or the end of this object.
class LockHoldingProcess : public testing::HoldingChild {
public:
    LockHoldingProcess(const std::string& image, const std::string& readyFile)
        : HoldingChild(KITLOOM_INSERT_CHILD, {"hold-lock", image, readyFile}, platform::PathFromUtf8(readyFile)) {}
};

} // namespace kitloom::disc
