// A fresh account for a window under test: its own settings and history folders, and an
// update check that reaches no service and no network.
#pragma once

#include <QTemporaryDir>

#include "app/window/main_form.h"

namespace tavrimesh::test {

struct TTempAccount {
  QTemporaryDir Dir;

  QString SettingsFolder() const { return Dir.filePath("config/Tavrimesh"); }
  QString HistoryFile() const { return Dir.filePath("data/Tavrimesh/History.dat"); }
  TMainFormOptions Options() const {
    TMainFormOptions o;
    o.SettingsFolder = SettingsFolder();
    o.HistoryFile = HistoryFile();
    o.Update.Addresses.ServiceSocket = Dir.filePath("no-service.sock");
    o.Update.ServiceWait = std::chrono::milliseconds(200);
    o.Update.TempRoot = Dir.path();
    o.Update.Connected = [] { return false; };
    o.SystemLocale = QLocale(QLocale::Russian, QLocale::Russia);  // the tests read Russian captions
    return o;
  }
};

}  // namespace tavrimesh::test
