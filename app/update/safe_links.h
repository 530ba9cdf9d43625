// Opening addresses from the interface strings and from sheet lines: only web and mail
// addresses go to the desktop; anything else (files, programs, other schemes) is refused.
#pragma once

#include <QString>
#include <QUrl>

namespace tavrimesh {

bool IsSafeLink(const QUrl& url);
// Opens the address with the desktop's handler; false when refused or it failed.
bool OpenSafeLink(const QString& address);

}  // namespace tavrimesh
