#pragma once

/// The key code the panels' hot keys are written in (F1 = 112 ... F24 = 135, letters as their
/// upper-case character, digits as their character, the cursor and editing keys as the usual
/// virtual-key numbers) for a Qt key code; 0 for keys that have none, the modifier keys among
/// them (they reach the panels only as part of another key).
int HotKeyFromQtKey(int qtKey);
