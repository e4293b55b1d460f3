// A long run of the whole program: many ticks with folder switches and reloads in between,
// and memory that stays flat. PAKILO_LONG_TICKS sets the number of ticks (a million for the
// documented long run); the default keeps the test short.
#include <cstdlib>
#include <fstream>

#include "app/load_picture_set.h"
#include "region/picture_holder.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "tests/support/program_fixture.h"

namespace {

// Resident set size in KiB, from the kernel's own count.
long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * 4;
}

class LongRun : public testsupport::ProgramTest {};

TEST_F(LongRun, TicksSwitchesAndReloadsKeepMemoryFlat) {
    long ticks = 20000;
    if (const char* env = std::getenv("PAKILO_LONG_TICKS")) ticks = std::atol(env);
    for (int i = 0; i < 4; ++i) writeFigure("a\\" + std::to_string(i) + ".bmp", 40 + i, 50);
    for (int i = 0; i < 2; ++i) writeFigure("b\\" + std::to_string(i) + ".bmp", 64, 64 + i);
    writeIni("a\\PAKILO.ini", {"[DATA]", "PATN=0", "TIME=50"});
    writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\a\\"});
    desktop().addWindow("editor", {100, 50, 600, 400});
    start();
    ASSERT_FALSE(ended());

    long switches = 0;
    auto round = [this, &switches](long n) {
        for (long i = 0; i < n; ++i) {
            desktop().advance(50);
            if (i % 997 == 0) {
                // The settings dialog: a folder switch, then back by "ｷｬﾝｾﾙ".
                desktop().queuePopupChoice("設定");
                desktop().mouseDown(form1(), tk::MouseButton::Right);
                pakilo::Form2& dialog = tk::Ref<pakilo::Form2>();
                for (int32_t k = 0; k < dialog.Combo1.listCount(); ++k) {
                    if (dialog.Combo1.list(k) == "\\b" && desktop().pick(dialog.Combo1, k)) {
                        switches += pakilo::Program().Settings.PICDIR == "\\b\\" ? 1 : 0;
                    }
                }
                desktop().click(dialog.Command2);
            } else if (i % 499 == 0) {
                loadPictureSet(programFolder() + "\\a\\");
            }
            desktop().clearRecords();
        }
    };
    // Warm up, so that every cache and pool has its size, then measure.
    round(ticks / 10);
    const long before = residentKiB();
    round(ticks);
    const long after = residentKiB();
    EXPECT_FALSE(ended());
    EXPECT_EQ(switches, (ticks + ticks / 10) / 997 + 2);
    EXPECT_EQ(pakilo::Program().Settings.PICDIR, "\\a\\");
    EXPECT_TRUE(desktop().messages().empty());
    EXPECT_EQ(tk::Ref<pakilo::frm_RGN_Picture>().pPicture.ubound(), 1003);
    RecordProperty("rss_before_kib", std::to_string(before));
    RecordProperty("rss_after_kib", std::to_string(after));
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so resident memory grows by design
    // there; its leak checker watches this build instead.
    (void)before;
    (void)after;
#else
    EXPECT_LT(after - before, 2048) << "resident memory grew from " << before << " to " << after
                                    << " KiB over " << ticks << " ticks";
#endif
}

}  // namespace
