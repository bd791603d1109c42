#pragma once

#include "core/registry/provider_registry.h"

#include <memory>

class SecureStorageService;
class SessionEventController;
class AppRouter;
class PreferenceStore;
class ApiService;
class DatabaseService;
class SyncService;

// Registry entries of the app-wide service objects. Each is created on first read and shared.
extern const Provider<SecureStorageService> secureStorageProvider;
extern const Provider<SessionEventController> sessionEventControllerProvider;
extern const Provider<AppRouter> routerProvider;
// The preference store (QSettings) for the language and theme mode.
extern const Provider<PreferenceStore> preferenceStoreProvider;
// The API client with the shared storage and session-event controller.
extern const Provider<ApiService> apiServiceProvider;
// The process's one DatabaseService (its file opens on the first operation).
extern const Provider<DatabaseService> databaseServiceProvider;
// The synchroniser, built from the API client and the database.
extern const Provider<SyncService> syncServiceProvider;
class AuthService;
// The sign-out service over apiServiceProvider, secureStorageProvider and routerProvider.
extern const Provider<AuthService> authServiceProvider;

// The one way to make a client of one's own (its own sign-out runs; the refresh stays single
// flight for the process): on the shared secure store and session events, at the address of
// apiServiceProvider's client, so a registry pointed at another back end (tests) moves it along.
// Without a current registry: the default store and events at the configured address.
std::unique_ptr<ApiService> privateApiService();
