#pragma once
// Product texts and the maker's addresses, kept in one place.

#include <QtGlobal>

namespace ProductInfo {

inline constexpr char kApplicationTitle[] = "Dayvane Pro";
// Shown through QCoreApplication::translate("ProductInfo", ...).
inline constexpr char kMainCaption[] = QT_TRANSLATE_NOOP("ProductInfo", "Dayvane 專業版");
inline constexpr char kBuildText[] = QT_TRANSLATE_NOOP("ProductInfo", "建號 6");
inline constexpr char kWebAddress[] = "https://dayvane.org/";
inline constexpr char kMailAddress[] = "mailto:hello@dayvane.org";

// The interface font: the Traditional Chinese face of the old program first,
// then the faces that a Linux desktop has for the same script.
inline constexpr const char *kUiFontFamilies[] = {"新細明體",     "PMingLiU",         "Noto Sans CJK TC",
                                                  "Noto Sans TC", "Noto Sans CJK SC", "AR PL UMing TW"};

} // namespace ProductInfo
