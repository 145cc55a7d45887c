/*
 * Defines the macro that gives libcef's C functions default ELF visibility.
 */
#ifndef CEF_INCLUDE_INTERNAL_CEF_EXPORT_H_
#define CEF_INCLUDE_INTERNAL_CEF_EXPORT_H_

#define CEF_EXPORT __attribute__((visibility("default")))

#endif  // CEF_INCLUDE_INTERNAL_CEF_EXPORT_H_
