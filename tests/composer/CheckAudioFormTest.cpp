/*
 * Drives the audio check window without a user: each test sets FFileName, lets show() or a direct
 * Analyse() run, then reads the labels and the F fields the form filled. The fixture owns the form
 * and a scripted prompter, so a message lands in a list the test can compare. The language texts
 * are loaded first because the expected captions depend on them. Two tests ask for FFmpeg before
 * they start; the other two write their own bytes.
 */
#include "composer/CheckAudioForm.h"

#include "common/Language.h"
#include "platform/ScriptedPrompter.h"
#include "show/AudioFixtures.h"
#include "support/TestEnv.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vx {
namespace {

class CheckAudioFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedLanguage = CurrentLanguage();
        // The language in force is saved before this line, since a failure here skips the test
        // body but still runs TearDown, which restores it.
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        SetCurrentLanguage(kEnglish);
        form.FDurationCaption = QStringLiteral("Length");
    }
    void TearDown() override
    {
        SetCurrentLanguage(m_savedLanguage);
        LoadLanguageFile("/nonexistent/Language.ini");
    }

    // Declared before the form, so it is built first and destroyed last and is there for the
    // form's whole life.
    ScriptedPrompter prompter;
    TCheckAudioForm form;

private:
    QString m_savedLanguage;
};

TEST_F(CheckAudioFormTest, ShowingAnMp3FillsTheMpegPanel)
{
    VX_REQUIRE_FFMPEG();
    form.FFileName = test::goodMp3();
    form.show();

    EXPECT_TRUE(form.Mp3Panel->isVisible());
    EXPECT_FALSE(form.WavPanel->isVisible());
    EXPECT_EQ(form.Label1->text(), "MP3 File");
    EXPECT_EQ(form.validMpeg->text(), "Yes");
    EXPECT_EQ(form.FirstFrameAtText->text(), "0 bytes");
    EXPECT_EQ(form.mpegType->text(), "MPEG 1 Layer 3");
    EXPECT_EQ(form.bitRate->text(), "CBR 128 kbit/s");
    EXPECT_EQ(form.mp3SampleRate->text(), "44100 Hz");
    EXPECT_EQ(form.mp3ChannelMode->text(), "Joint Stereo");
    EXPECT_EQ(form.crcProtection->text(), "No");
    EXPECT_EQ(form.mp3FileSizeCaption->text(), "File size: ");
    EXPECT_EQ(form.mp3DurationCaption->text(), "Length: ");
    EXPECT_EQ(form.CloseBitBtn->text(), LangText(6400));
    EXPECT_EQ(form.FSampleRate, "44100");
    EXPECT_EQ(form.FChannelMode, "STEREO");
    EXPECT_EQ(form.FFormatText, "MPEG 1");
    EXPECT_EQ(form.FFormatDetailText, "Layer 3");
    EXPECT_TRUE(prompter.messages().isEmpty());
    form.close();
}

TEST_F(CheckAudioFormTest, WavAndWmaFillTheOtherPanelInGerman)
{
    VX_REQUIRE_FFMPEG();
    SetCurrentLanguage(kGerman);
    form.FFileName = test::tone(QStringLiteral("mono-22050.wav"), 3, test::wavOptions(1, 22050));
    form.show();

    EXPECT_FALSE(form.Mp3Panel->isVisible());
    EXPECT_TRUE(form.WavPanel->isVisible());
    EXPECT_EQ(form.Label1->text(), "WAV File");
    EXPECT_EQ(form.validWav->text(), "Ja");
    EXPECT_EQ(form.wavFileSizeCaption->text(), "Dateigröße: ");
    EXPECT_EQ(form.wavDuration->text(), "0:00:03");
    EXPECT_EQ(form.wavSampleRate->text(), "22050 Hz");
    EXPECT_EQ(form.bitsPerSample->text(), "16 Bit");
    EXPECT_EQ(form.wavFormat->text(), "PCM");
    EXPECT_EQ(form.wavChannelMode->text(), "Mono");
    EXPECT_EQ(form.FSampleRate, "22050");
    EXPECT_TRUE(form.FChannelMode.isEmpty());

    form.FFileName = test::goodWma();
    // The window is already open, and show() on a visible widget sends no second show event, so
    // the analysis is started by hand. The mono WAV's empty FChannelMode must turn into STEREO.
    form.Analyse();
    EXPECT_EQ(form.Label1->text(), "WMA File");
    EXPECT_EQ(form.wavChannelMode->text(), "Stereo");
    EXPECT_EQ(form.FChannelMode, "STEREO");
    form.close();
}

TEST_F(CheckAudioFormTest, AWavWithoutSamplesShowsWhatItsHeaderSays)
{
    const QString path = test::freshDir(QStringLiteral("check-audio-empty")) + QStringLiteral("silence.wav");
    // The file is nothing but its 44 byte header, hence the size "44 bytes" and the duration
    // 0:00:00 below.
    test::writeBytes(path, test::headerOnlyWav(2, 44100));
    form.FFileName = path;
    form.show();

    EXPECT_TRUE(form.WavPanel->isVisible());
    EXPECT_EQ(form.Label1->text(), "WAV File");
    EXPECT_EQ(form.validWav->text(), "Yes");
    EXPECT_EQ(form.wavDuration->text(), "0:00:00");
    EXPECT_EQ(form.wavSampleRate->text(), "44100 Hz");
    EXPECT_EQ(form.bitsPerSample->text(), "16 Bit");
    EXPECT_EQ(form.wavFormat->text(), "PCM");
    EXPECT_EQ(form.wavFileSize->text(), "44 bytes");
    EXPECT_EQ(form.wavChannelMode->text(), "Joint Stereo");
    EXPECT_EQ(form.FSampleRate, "44100");
    EXPECT_EQ(form.FChannelMode, "STEREO");
    EXPECT_TRUE(prompter.messages().isEmpty());
    form.close();
}

TEST_F(CheckAudioFormTest, FilesThatCannotBeAnalysed)
{
    const QString dir = test::freshDir(QStringLiteral("check-audio"));
    form.FFileName = dir + QStringLiteral("gone.mp3");
    form.Analyse();
    EXPECT_EQ(
        prompter.messages(), QStringList({ QStringLiteral("The file does not exist: ") + form.FFileName }));
    EXPECT_TRUE(form.FSampleRate.isEmpty());

    // Earlier values are cleared, and a file that is no WAV says so.
    test::writeBytes(dir + QStringLiteral("letter.wav"), QByteArray(500, 'x'));
    form.FFileName = dir + QStringLiteral("letter.wav");
    form.Analyse();
    // The form is never shown in this test, so isVisible() would be false for every child.
    // isHidden() tells whether the panel itself was hidden.
    EXPECT_FALSE(form.WavPanel->isHidden());
    EXPECT_EQ(form.validWav->text(), "No");
    EXPECT_TRUE(form.Label1->text().isEmpty());
    EXPECT_TRUE(form.wavSampleRate->text().isEmpty());
    EXPECT_TRUE(form.FChannelMode.isEmpty());
    // Still the one message about the missing file: a file that exists but is no WAV is reported
    // in the panel alone.
    EXPECT_EQ(prompter.messages().size(), 1);
}

} // namespace
} // namespace vx
