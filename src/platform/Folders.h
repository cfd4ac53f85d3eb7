#pragma once

#include <QString>

#include <optional>

/// The folder of the running executable, without a trailing separator.
QString ProgramFolder();

/// The per-user application data folder (on Linux $XDG_DATA_HOME, usually ~/.local/share).
/// Empty when the system has none.
QString UserDataFolder();

/// The folder of a device's own files, "<dataFolder>/Orbweave/CMidiDevice/<model>", created
/// when missing. Nothing when `dataFolder` is empty or the folder cannot be created.
std::optional<QString> DeviceFolder(const QString &model,
                                    const QString &dataFolder = UserDataFolder());
