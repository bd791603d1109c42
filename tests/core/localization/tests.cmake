tallyvane_add_test(tst_app_localizations SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_localizations.cpp
                   ${CMAKE_CURRENT_LIST_DIR}/telling_rows.h LABELS l10n)
tallyvane_add_test(tst_qml_texts SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qml_texts.cpp LABELS l10n)
