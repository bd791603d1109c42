#pragma once

#include "data/repositories/provider_registry.h"

class SecureStorageService;
class SessionEventController;
class AppRouter;
class PreferenceStore;
class ApiService;

// Registry entries of the app-wide service objects. Each is created on first read and shared.
extern const Provider<SecureStorageService> secureStorageProvider;
extern const Provider<SessionEventController> sessionEventControllerProvider;
extern const Provider<AppRouter> routerProvider;
// The preference store (QSettings) for the language and theme mode.
extern const Provider<PreferenceStore> preferenceStoreProvider;
// The API client with the shared storage and session-event controller.
extern const Provider<ApiService> apiServiceProvider;
