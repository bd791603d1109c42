/*
 * Registers how the link launcher is built: the entry makes a desktop launcher, typed as the
 * UrlLauncher interface.
 */
#include "clients_providers.h"

const Provider<UrlLauncher> urlLauncherProvider{"urlLauncherProvider",
                                                [](ProviderRegistry &) -> std::shared_ptr<UrlLauncher> {
                                                    return std::make_shared<DesktopUrlLauncher>();
                                                }};
