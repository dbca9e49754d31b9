#include "App.h"

#include "Window1.h"

App::App(int &argc, char **argv)
    : QApplication(argc, argv), m_settings(SettingsFile::defaultPath(), m_credentials)
{
    setApplicationName(QStringLiteral("Orvanel"));
    setApplicationVersion(QStringLiteral("4.5.0"));
    connect(this, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
}

App &app()
{
    return *static_cast<App *>(QCoreApplication::instance());
}

void App::Event_Open()
{
    Preferences(QStringLiteral("R"));
    Window1::instance()->show();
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
    qWarning("%s", qPrintable(text));
}
