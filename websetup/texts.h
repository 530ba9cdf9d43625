// Every text the installer shows, exactly as the user sees it.
#pragma once

namespace tavrimesh::websetup {

inline constexpr const char* TextSearching = "Идет поиск актуальной версии";
inline constexpr const char* TextDownloading =
    "Загрузка новой версии программы";  // + " " + version
inline constexpr const char* TextVerified = "Загрузка завершена, запуск установщика";
inline constexpr const char* TextCancelled = "Загрузка отменена, запуск установщика";
inline constexpr const char* TextNotNewer = "Используется последняя версия, запуск установщика";
inline constexpr const char* TextQueryFailed =
    "Не удалось определть последнюю версию, запуск установщика";
inline constexpr const char* TextDownloadFailed =
    "Ошибка загрузки, запуск старой версии установщика";

// Shown in a message box when no installer could be started.
inline constexpr const char* TextStartFailed =
    "Не удалось запустить установщик: во временной папке нет места или запуск программ из "
    "неё запрещён. Освободите место на диске или укажите другую временную папку в "
    "переменной TMPDIR и запустите установку снова.";

inline constexpr const char* TextTitle = "Интернет установщик Тавримеш";  // + " " + own version
inline constexpr const char* TextCancelButton = "Отменить";
inline constexpr const char* TextGaugePrefix = "Скачено ";  // + the percentage

}  // namespace tavrimesh::websetup
