#pragma once

#include "core/registry/provider_registry.h"
#include "core/utils/url_launcher.h"

// Registry entries of the client details screen.

// The desktop's link handler ("tel:" for the call button). Tests override it to see the link.
extern const Provider<UrlLauncher> urlLauncherProvider;
