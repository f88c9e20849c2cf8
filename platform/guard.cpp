/*
 * Converts the message from the locale's 8-bit encoding and hands it to the current dialogs' error
 * box.
 */
#include "platform/guard.h"

#include "platform/app_title.h"
#include "platform/dialogs.h"

namespace nightglow::platform {

void ShowError(QWidget* parent, const std::string& message)
{
    CurrentDialogs().ErrorBox(parent, ApplicationTitle(), QString::fromLocal8Bit(message.c_str()) + QLatin1Char('.'));
}

} // namespace nightglow::platform
