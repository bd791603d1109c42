#pragma once
// Moved: the registry lives in core. This forwarding header goes once every include is updated.
#include "core/registry/provider_registry.h"
