// The "打开图片" button: the dialog's answer, the kind by extension (.jpg, .png, .gif) or
// else by content, the decoded preview, and a failure that leaves the previous picture in
// place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <optional>

#include "common/Errors.h"
#include "tests/imaging/decoders/TestPictures.h"
#include "tests/support/TemporaryFolder.h"
#include "ui/Unit1.h"

namespace glyphwell {
namespace {

class OpenPicture : public ::testing::Test {
protected:
    // Answers the dialog once it runs: a file name typed and accepted, or cancel.
    void AnswerDialog(const std::optional<std::filesystem::path>& file) {
        QTimer::singleShot(0, &form_, [this, file] {
            QFileDialog* dialog = form_.OpenDialog1.Dialog();
            ASSERT_NE(dialog, nullptr);
            if (file) {
                // Typed into the name box, as a user may.
                auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(nameBox, nullptr);
                nameBox->setText(QString::fromStdString(file->string()));
                // As the Open button does; QFileDialog::accept itself is protected.
                static_cast<QDialog*>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
    }

    // A copy of a test picture under another name, in this test's own folder (the
    // pictures' folder is shared by tests that may run at once).
    std::filesystem::path CopyAs(const char* picture, const char* name) {
        const std::filesystem::path copy = copies_ / name;
        std::filesystem::copy_file(test::PicturePath(picture), copy);
        return copy;
    }

    void OpenFirst(const char* picture) {
        AnswerDialog(test::PicturePath(picture));
        form_.Button5Click();
        ASSERT_TRUE(form_.PreviewPicture().has_value());
    }

    std::string PngNamedJpgMessage() const {
        return "无法打开图片“" + (copies_ / "really-a-png.jpg").string() +
               "”：不是 JPEG 图片文件，而是 PNG 图片，请把扩展名改为与内容一致";
    }

    TForm1 form_;
    testing::TemporaryFolder copies_;
};

TEST_F(OpenPicture, ChosenFileBecomesThePreviewPicture) {
    AnswerDialog(test::PicturePath("palette8.png"));
    form_.Button5Click();
    ASSERT_TRUE(form_.PreviewPicture().has_value());
    EXPECT_EQ(form_.PreviewPicture()->bitsPerPixel, 8);
    EXPECT_EQ(form_.PreviewPicture()->colorTable.size(), 200u);
    EXPECT_EQ(form_.Image1.size(), QSize(3, 1));
}

TEST_F(OpenPicture, ExtensionInCapitalsIsOpened) {
    AnswerDialog(CopyAs("rgb.jpg", "PHOTO.JPG"));
    form_.Button5Click();
    ASSERT_TRUE(form_.PreviewPicture().has_value());
    EXPECT_EQ(form_.PreviewPicture()->width, 16);
    EXPECT_EQ(form_.PreviewPicture()->bitsPerPixel, 24);
}

TEST_F(OpenPicture, CancelChangesNothing) {
    OpenFirst("full.gif");
    AnswerDialog(std::nullopt);
    form_.Button5Click();
    EXPECT_EQ(form_.PreviewPicture()->width, 4);
}

// Every other name is read by what the file holds: the other JPEG names, BMP, WebP, TIFF,
// and no extension at all.
TEST_F(OpenPicture, OtherNamesAreReadByTheirContent) {
    const struct {
        const char* picture;
        const char* name;
        int width;
    } cases[] = {
        {"rgb.jpg", "photo.jpeg", 16}, {"rgb.jpg", "photo.JPE", 16},
        {"rgb24.bmp", "scan.BMP", 5},  {"lossless.webp", "web.webp", 37},
        {"rgb8.tif", "scan.TIFF", 37}, {"rgb8.png", "no-extension", 3},
    };
    for (const auto& c : cases) {
        OpenFirst("full.gif");
        AnswerDialog(CopyAs(c.picture, c.name));
        EXPECT_NO_THROW(form_.Button5Click()) << c.name;
        EXPECT_EQ(form_.PreviewPicture()->width, c.width) << c.name;
    }
}

TEST_F(OpenPicture, FileThatIsNoPictureSaysSoAndKeepsThePicture) {
    OpenFirst("full.gif");
    const std::filesystem::path notes = copies_ / "notes.webp";
    std::ofstream(notes) << "some text, no picture";
    AnswerDialog(notes);
    try {
        form_.Button5Click();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "无法打开图片“" + notes.string() +
                      "”：不是图片文件（可以打开 JPEG、PNG、GIF、BMP、WebP 和 TIFF 图片）");
    }
    EXPECT_EQ(form_.PreviewPicture()->width, 4);
}

TEST_F(OpenPicture, PngNamedJpgFailsAndKeepsThePicture) {
    OpenFirst("full.gif");
    AnswerDialog(CopyAs("rgb8.png", "really-a-png.jpg"));
    try {
        form_.Button5Click();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), PngNamedJpgMessage());
    }
    EXPECT_EQ(form_.PreviewPicture()->width, 4);
    EXPECT_EQ(form_.PreviewPicture()->bitsPerPixel, 8);
}

TEST_F(OpenPicture, AFailureOfTheClickedButtonEndsInTheReportAndNoExceptionLeavesTheClick) {
    OpenFirst("full.gif");
    AnswerDialog(CopyAs("rgb8.png", "really-a-png.jpg"));
    QStringList reported;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            reported << box->text();
            box->done(0);
        }
    });
    poll.start();
    EXPECT_NO_THROW(form_.Button5.click());
    EXPECT_EQ(reported, QStringList{QString::fromStdString(PngNamedJpgMessage() + ".")});
    EXPECT_EQ(form_.PreviewPicture()->width, 4);
}

TEST_F(OpenPicture, TypedNameOfAMissingFileReportsWhy) {
    const std::filesystem::path missing = test::PicturePath("not there.png");
    AnswerDialog(missing);
    try {
        form_.Button5Click();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "无法打开图片“" + missing.string() + "”：文件不存在");
    }
    EXPECT_FALSE(form_.PreviewPicture().has_value());
}

}  // namespace
}  // namespace glyphwell
