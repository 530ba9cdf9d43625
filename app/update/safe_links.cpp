/*
 * Checks a link's scheme and its host or path before handing it to the desktop.
 */
#include "app/update/safe_links.h"

#include <QDesktopServices>

namespace tavrimesh {

bool IsSafeLink(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == u"mailto") return !url.path().isEmpty();
  return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool OpenSafeLink(const QString& address) {
  // Strict mode makes malformed text an invalid URL instead of repairing it.
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  return IsSafeLink(url) && QDesktopServices::openUrl(url);
}

}  // namespace tavrimesh
