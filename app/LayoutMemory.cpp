/*
 * Keeps the window's layout, the shared column's width and the saved geometry of two windows in
 * the application's QSettings, each under its own "Layout/" key. Every call opens a new QSettings
 * with the same organisation and application names, so a read sees what earlier writes stored and
 * no object is held between calls.
 */
#include "app/LayoutMemory.h"

#include <QSettings>

#include "app/SettingsPlace.h"

namespace {

constexpr auto ShareKey = "Layout/ShareWindow";
constexpr auto ColumnWidthKey = "Layout/ColumnWidth";
constexpr auto WindowPlaceKey = "Layout/SharedWindowPlace";
constexpr auto ReportPlaceKey = "Layout/ReportWindowPlace";

} // namespace

TWindowLayout RememberedWindowLayout() {
    const QSettings settings(SettingsOrganization, SettingsApplication);
    // Nothing kept reads as false, so the fixed layout is what a first run gets.
    return settings.value(ShareKey, false).toBool() ? wlShare : wlFixed;
}

void RememberWindowLayout(TWindowLayout layout) {
    QSettings(SettingsOrganization, SettingsApplication).setValue(ShareKey, layout == wlShare);
}

int RememberedColumnWidth() {
    const QSettings settings(SettingsOrganization, SettingsApplication);
    bool isNumber = false;
    const int width = settings.value(ColumnWidthKey).toInt(&isNumber);
    // A value that is not a number, or is 0 or negative, falls back to the default: "abc" or -5
    // both give DefaultSharedColumnWidth.
    return isNumber && width > 0 ? width : DefaultSharedColumnWidth;
}

void RememberColumnWidth(int width) {
    QSettings(SettingsOrganization, SettingsApplication).setValue(ColumnWidthKey, width);
}

QByteArray RememberedSharedWindowPlace() {
    return QSettings(SettingsOrganization, SettingsApplication).value(WindowPlaceKey).toByteArray();
}

void RememberSharedWindowPlace(const QByteArray& place) {
    QSettings(SettingsOrganization, SettingsApplication).setValue(WindowPlaceKey, place);
}

QByteArray RememberedReportPlace() {
    return QSettings(SettingsOrganization, SettingsApplication).value(ReportPlaceKey).toByteArray();
}

void RememberReportPlace(const QByteArray& place) {
    QSettings(SettingsOrganization, SettingsApplication).setValue(ReportPlaceKey, place);
}
