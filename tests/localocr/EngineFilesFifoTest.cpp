// A FIFO (or any file that is not a regular one) in the place of a model or the dictionary:
// refused before it is opened, since opening a FIFO waits for a writer that never comes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <opencv2/core.hpp>
#include <string>

#include "localocr/ModelFiles.h"
#include "localocr/OnnxModel.h"
#include "localocr/RecognitionClasses.h"
#include "tests/support/TemporaryFolder.h"

namespace glyphwell {
namespace {

// Ends the test program if a call blocks: the opposite of what is tested.
class Watchdog {
public:
    Watchdog() { ::alarm(60); }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

TEST(EngineFiles, AFifoInAModelsOrTheDictionarysPlaceIsRefusedWithoutWaiting) {
    const testing::TemporaryFolder folder;
    for (const std::string_view name : ModelFiles) {
        ASSERT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
    }
    const Watchdog watchdog;
    EXPECT_THROW(static_cast<void>(ReadOnnxModel(folder / DetectorModelFile)), cv::Exception);
    EXPECT_THROW(static_cast<void>(ReadOnnxModel(folder / RecogniserModelFile)), cv::Exception);
    EXPECT_TRUE(LoadRecognitionClasses(folder / DictionaryFile).empty());
    EXPECT_THROW(static_cast<void>(ReadOnnxModel(folder.Path())), cv::Exception) << "a folder";
}

}  // namespace
}  // namespace glyphwell
