#include "core/QMPreferences.h"

#include <memory>

namespace {

std::unique_ptr<QMPreferences> gPreferences;

} // namespace

QMPreferences* QMGetPreferences() { return gPreferences.get(); }

void QMMakePreferences() { gPreferences.reset(new QMPreferences); }

void QMRunPreferencesDialog() {}
