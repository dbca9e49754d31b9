#include "App.h"

#include "Cursor.h"
#include "MenuBar1.h"
#include "ShowURL.h"
#include "UpdateCheck.h"
#include "Window1.h"
#include "wAbout.h"
#include "wMessage.h"

#include <QPushButton>

App::App(int &argc, char **argv)
    : QApplication(argc, argv), m_settings(SettingsFile::defaultPath(), m_credentials)
{
    setApplicationName(QStringLiteral("Orvanel"));
    setApplicationVersion(QStringLiteral("4.5.0"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    MenuBar1::instance();
    bindMenuHandler(QStringLiteral("FileOpen"), &App::_FileOpen_Action);
    bindMenuHandler(QStringLiteral("HelpAboutOrvanel"), &App::_HelpAboutOrvanel_Action);
    bindMenuHandler(QStringLiteral("FileClose"), &App::_FileClose_Action);
    bindMenuHandler(QStringLiteral("Preferences"), &App::_Preferences_Action);
    connect(this, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
}

App &app()
{
    return *static_cast<App *>(QCoreApplication::instance());
}

void App::bindMenuHandler(const QString &itemName, bool (App::*handler)())
{
    connect(MenuBar1::instance()->item(itemName), &QAction::triggered, this,
            [this, handler] { (this->*handler)(); });
}

void App::Event_Open()
{
    Preferences(QStringLiteral("R"));
    Window1::instance()->show();
    updateCheck(UpdateCheck::configuredServer());
}

void App::updateCheck(const QString &server)
{
    const QString version = UpdateCheck::newerVersion(
        QString::fromUtf8(UpdateCheck::get(UpdateCheck::versionFileUrl(server))),
        QString::fromLatin1(ShortVersion));
    if (version.isEmpty())
        return;
    QPushButton *cancel = wMessage::instance()->PushButton2;
    cancel->setVisible(true);
    cancel->setEnabled(true);
    showMessage(UpdateCheck::offerText(version));
    if (msgOK == 1)
        ShowURL(UpdateCheck::downloadPageUrl(server));
}

void App::Event_Close()
{
    Preferences(QStringLiteral("S"));
}

bool App::_FileOpen_Action()
{
    return true;
}

bool App::_HelpAboutOrvanel_Action()
{
    wAbout::instance()->exec();
    return true;
}

bool App::_FileClose_Action()
{
    Window1::instance()->close();
    return true;
}

bool App::_Preferences_Action()
{
    return true;
}

void App::Preferences(const QString &mode)
{
    QString message;
    if (mode == u'R')
        message = m_settings.read(*this);
    else if (mode == u'S')
        message = m_settings.save(*this);
    if (!message.isEmpty())
        showMessage(message);
}

void App::showMessage(const QString &text)
{
    Cursor::showArrow();
    wMessage *window = wMessage::instance();
    window->setText(text);
    window->exec();
}
