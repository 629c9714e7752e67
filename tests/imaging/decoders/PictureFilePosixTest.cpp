// A device in a picture's place on a POSIX system: never opened, since /dev/zero would never
// end and a FIFO would block.
#include <gtest/gtest.h>

#include <string>

#include "common/Errors.h"
#include "imaging/PictureFile.h"

namespace glyphwell {
namespace {

TEST(PictureFileOnPosix, ADeviceIsNoPicture) {
    try {
        LoadPictureFileByContent("/dev/zero");
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "无法打开图片“/dev/zero”：不是普通文件（设备、管道或套接字），不能作为图片读取");
    }
    EXPECT_FALSE(LooksLikePictureFile("/dev/zero"));
}

}  // namespace
}  // namespace glyphwell
