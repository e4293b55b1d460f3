/*
 * Builds a fixed-size version dialog and ties it to the program-wide ActiveDialog value. The
 * constructor places the controls and installs the handlers. Loading then runs Form_Load, which
 * sets ActiveDialog to 2, fills in the icon and the optional text from the settings, and fits the
 * height. Closing goes through QueryUnload, which puts ActiveDialog back to 0.
 */
#include "app/about_box.h"

#include "app/program.h"
#include "app/send_alt_tab.h"
#include "settings/settings.h"

namespace pakilo {

frm_Version::frm_Version() : tk::Form("frm_Version") {
    setCaption("バージョン情報");
    setBorderStyle(tk::BorderStyle::FixedDialog);
    setShowInTaskbar(false);
    setCenterOnShow(true);
    setDesignClientSize(3960, 1605);
    setIcon(AppIcon());

    Command1.setCaption("OK");
    Command1.move(3075, 120, 795, 345);
    Command1.setDefault(true);
    Command1.Click = [this] { tk::Application::current().unload(*this); };

    Image1.move(180, 120, 480, 480);

    Label3.setCaption("PAKILO");  // the product's name, as every title and file has it
    Label3.move(840, 120, 2175, 285);
    Label3.setFont({"ＭＳ Ｐ明朝", 11.25f, true});

    tk::Label& version = Label2.add(1);
    version.setCaption("Version 2.0.0");
    version.move(1515, 480, 1515, 285);
    version.setFont({"Times New Roman", 9.75f, true});

    auto line = [this](int16_t i, float x1, float y1, float x2, float y2, tk::Pixel color,
                       int32_t width) {
        tk::Line& l = Line1.add(i);
        l.setEnds(x1, y1, x2, y2);
        l.setPen(color, width);
    };
    line(2, -135, 870, 10330, 870, tk::rgb(255, 255, 255), 1);
    line(3, -45, 885, 10330, 885, tk::rgb(0, 0, 0), 2);
    line(4, -60, 870, 10330, 870, tk::rgb(255, 255, 255), 1);

    Label1.setCaption("Copyright (C) 2026 PAKILO Project");
    Label1.move(120, 960, 3735, 225);
    Label1.setAlignment(tk::Align::Center);

    Label4.move(360, 1200, 3255, 255);
    Label4.setAlignment(tk::Align::Center);
    Label4.setTransparent(true);

    Load = [this] { Form_Load(); };
    // The mascot opens its popup menu only while ActiveDialog is 0, so it must be reset here.
    // SendAltTab handles pending events, and those still find 2.
    QueryUnload = [](bool&, tk::UnloadMode) {
        SendAltTab();
        Program().ActiveDialog = 0;
    };
}

void frm_Version::Form_Load() {
    const SettingsRecord& Settings = Program().Settings;
    Program().ActiveDialog = 2;
    Image1.setPicture(icon());
    // The box ends exactly below its last label.
    const tk::Label& last = Settings.VERINF.empty() ? Label1 : Label4;
    // height() - scaleHeight() is the part outside the client area. The last label's bottom edge
    // is added to it: 960 + 225 = 1185 for Label1, 1200 + 255 = 1455 for Label4.
    setHeight(height() - scaleHeight() + last.top() + last.height());
    Label4.setCaption(Settings.VERINF);
}

}  // namespace pakilo
