// Every member of the Java library that the JNI library reaches by name and
// descriptor: a rename on either side breaks the bridge only at run time
// (the lookup fails, is logged, and the call does nothing), so the pairs
// live here once and a test resolves each on the library's own classes.
#ifndef ONDREL_NATIVE_JNI_JAVAMEMBERS_H_
#define ONDREL_NATIVE_JNI_JAVAMEMBERS_H_

#include <jni.h>

#include <array>

namespace ondrel {

// One Java member as JNI names it. The strings are literals, so an entry can be constexpr and its
// pointers stay good for the life of the process.
struct JavaMember {
  // Tells which kind of JNI lookup a member needs: instance methods, static methods and fields
  // have separate ID functions, and one does not find the members of another.
  enum Kind { kMethod, kStaticMethod, kField };
  // The class the library's objects of this kind have (JNI's form). The
  // ids are looked up once, on the first object, and kept: every object
  // of a kind must have this one class.
  const char* className;
  // The name is matched exactly, case included. For an overloaded Java method it is the descriptor
  // that picks the one meant.
  const char* name;
  const char* descriptor;
  // The default lets the method entries below stop after the descriptor; a field has to say
  // kField, or it would be taken for a method.
  Kind kind = kMethod;
};

// |member| looked up on |clazz|: null (logged, the lookup's exception
// cleared) when the class lacks it.
jmethodID methodOf(JNIEnv* env, jclass clazz, const JavaMember& member);
// The answer is null for a missing field, and JNI must not be given a null ID: test it before any
// Get...Field call.
jfieldID fieldOf(JNIEnv* env, jclass clazz, const JavaMember& member);

namespace java {

// The render callback object (Java's RenderCallback).
inline constexpr JavaMember kGetViewRect{"tiberwick/cef/RenderCallback", "getViewRect",
                                         "()Ltiberwick/cef/Rectangle;"};
// May answer null, which RenderHandler passes to CEF as "not known"; for getViewRect above a null
// is an error.
inline constexpr JavaMember kGetRootScreenRect{"tiberwick/cef/RenderCallback", "getRootScreenRect",
                                               "()Ltiberwick/cef/Rectangle;"};
inline constexpr JavaMember kGetScreenInfo{"tiberwick/cef/RenderCallback", "getScreenInfo",
                                           "()Ltiberwick/cef/ScreenInfo;"};
// Takes the view's x and y as ints. C++ passes them through a variable argument list, so the
// compiler does not check them against this descriptor.
inline constexpr JavaMember kGetScreenPoint{"tiberwick/cef/RenderCallback", "getScreenPoint",
                                            "(II)Ltiberwick/cef/Point;"};
// The buffer comes first, then width and height, all as deliverFrame passes them. The buffer may
// be larger than the frame, so its capacity does not tell the frame's size.
inline constexpr JavaMember kOnPaint{"tiberwick/cef/RenderCallback", "onPaint",
                                     "(Ljava/nio/ByteBuffer;II)V"};

// The values it answers with.
inline constexpr JavaMember kRectangleX{"tiberwick/cef/Rectangle", "x", "I", JavaMember::kField};
// convertJavaRect needs all four Rectangle fields: if one of them is not found, no rectangle can
// be read at all.
inline constexpr JavaMember kRectangleY{"tiberwick/cef/Rectangle", "y", "I", JavaMember::kField};
inline constexpr JavaMember kRectangleWidth{"tiberwick/cef/Rectangle", "width", "I",
                                            JavaMember::kField};
inline constexpr JavaMember kRectangleHeight{"tiberwick/cef/Rectangle", "height", "I",
                                             JavaMember::kField};
inline constexpr JavaMember kPointX{"tiberwick/cef/Point", "x", "I", JavaMember::kField};
inline constexpr JavaMember kPointY{"tiberwick/cef/Point", "y", "I", JavaMember::kField};
// An F, so it is read with GetFloatField; changing the Java field to double would make the lookup
// fail, as its descriptor would be D.
inline constexpr JavaMember kScreenScale{"tiberwick/cef/ScreenInfo", "deviceScaleFactor", "F",
                                         JavaMember::kField};
inline constexpr JavaMember kScreenDepth{"tiberwick/cef/ScreenInfo", "colorDepth", "I",
                                         JavaMember::kField};
inline constexpr JavaMember kScreenDepthPerComponent{
    "tiberwick/cef/ScreenInfo", "colorDepthPerComponent", "I", JavaMember::kField};
// The Java field itself is named isMonochrome: the lookup is for a field, not for a getter of that
// name.
inline constexpr JavaMember kScreenMonochrome{"tiberwick/cef/ScreenInfo", "isMonochrome", "Z",
                                              JavaMember::kField};
// An object field: reading it yields a new local reference, or null when Java left it unset, and
// RenderHandler refuses the null. The same holds for availableRect.
inline constexpr JavaMember kScreenRect{"tiberwick/cef/ScreenInfo", "rect",
                                        "Ltiberwick/cef/Rectangle;", JavaMember::kField};
inline constexpr JavaMember kScreenAvailableRect{"tiberwick/cef/ScreenInfo", "availableRect",
                                                 "Ltiberwick/cef/Rectangle;", JavaMember::kField};

// The browser object's handle.
inline constexpr JavaMember kBrowserHandle{"tiberwick/cef/jni/JNIBrowser", "nativeBrowserHandle",
                                           "J", JavaMember::kField};

// Beyond the core: the events listener object (Java's PageEvents).
inline constexpr JavaMember kOnLoadingState{"tiberwick/cef/PageEvents", "onLoadingState", "(ZZZ)V"};
// An argument of type String is passed as a jstring, made from UTF-16 and not with NewStringUTF,
// which would take modified UTF-8.
inline constexpr JavaMember kOnLoadAsked{"tiberwick/cef/PageEvents", "onLoadAsked",
                                         "(Ljava/lang/String;)V"};
inline constexpr JavaMember kOnLoadStart{"tiberwick/cef/PageEvents", "onLoadStart", "(I)V"};
inline constexpr JavaMember kOnLoadEnd{"tiberwick/cef/PageEvents", "onLoadEnd", "(I)V"};
inline constexpr JavaMember kOnLoadError{"tiberwick/cef/PageEvents", "onLoadError",
                                         "(ILjava/lang/String;Ljava/lang/String;)V"};
inline constexpr JavaMember kOnAddress{"tiberwick/cef/PageEvents", "onAddress",
                                       "(Ljava/lang/String;)V"};
inline constexpr JavaMember kOnTitle{"tiberwick/cef/PageEvents", "onTitle",
                                     "(Ljava/lang/String;)V"};
inline constexpr JavaMember kOnCursor{"tiberwick/cef/PageEvents", "onCursor", "(I)V"};
// Two ints and two strings in turn. Swapping two parameters of the same type leaves the descriptor
// as it is, so neither the lookup nor a test of it would notice; the order has to be kept by hand
// on both sides.
inline constexpr JavaMember kOnConsole{"tiberwick/cef/PageEvents", "onConsole",
                                       "(ILjava/lang/String;ILjava/lang/String;)V"};
inline constexpr JavaMember kOnJsDialog{
    "tiberwick/cef/PageEvents", "onJsDialog",
    "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"};
inline constexpr JavaMember kOnJsDialogClosed{"tiberwick/cef/PageEvents", "onJsDialogClosed",
                                              "(I)V"};
inline constexpr JavaMember kOnEvalResult{"tiberwick/cef/PageEvents", "onEvalResult",
                                          "(Ljava/lang/String;ZLjava/lang/String;)V"};
// The leading J must be passed as a jlong. The VM takes its arguments by this descriptor, and a
// 32-bit int in that place could be read wrongly together with what follows it.
inline constexpr JavaMember kOnPageCall{
    "tiberwick/cef/PageEvents", "onPageCall",
    "(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"};
inline constexpr JavaMember kOnRequest{
    "tiberwick/cef/PageEvents", "onRequest",
    "(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"};
inline constexpr JavaMember kOnRequestBodyWanted{"tiberwick/cef/PageEvents", "onRequestBodyWanted",
                                                 "(J)V"};
// The Z at the end takes a jboolean, so a C++ bool should be turned into JNI_TRUE or JNI_FALSE
// first.
inline constexpr JavaMember kOnNewWindow{"tiberwick/cef/PageEvents", "onNewWindow",
                                         "(Ljava/lang/String;Ljava/lang/String;Z)V"};

inline constexpr JavaMember kOnRenderProcessTerminated{
    "tiberwick/cef/PageEvents", "onRenderProcessTerminated", "(IILjava/lang/String;)V"};
// Reads as long, boolean, String, int, String, String, int, String. The call has to list its
// arguments in just this order and with these widths.
inline constexpr JavaMember kOnAuthRequest{
    "tiberwick/cef/PageEvents", "onAuthRequest",
    "(JZLjava/lang/String;ILjava/lang/String;Ljava/lang/String;ILjava/lang/String;)V"};
inline constexpr JavaMember kOnCertificateError{
    "tiberwick/cef/PageEvents", "onCertificateError",
    "(JILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"};
// Carries just a long, the type onAuthRequest has as its first parameter; the two must keep the
// same width.
inline constexpr JavaMember kOnAuthDismissed{"tiberwick/cef/PageEvents", "onAuthDismissed", "(J)V"};
inline constexpr JavaMember kOnCertificateDismissed{"tiberwick/cef/PageEvents",
                                                    "onCertificateDismissed", "(J)V"};
inline constexpr JavaMember kOnPermissionRequest{"tiberwick/cef/PageEvents", "onPermissionRequest",
                                                 "(JLjava/lang/String;Ljava/lang/String;)V"};
inline constexpr JavaMember kOnPermissionDismissed{"tiberwick/cef/PageEvents",
                                                   "onPermissionDismissed", "(J)V"};
inline constexpr JavaMember kOnDownloadStart{
    "tiberwick/cef/PageEvents", "onDownloadStart",
    "(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V"};
// A long and a String, then three longs, two ints and a String. With longs and ints side by side,
// an argument of the wrong width would shift the meaning of those after it.
inline constexpr JavaMember kOnDownloadUpdated{"tiberwick/cef/PageEvents", "onDownloadUpdated",
                                               "(JLjava/lang/String;JJJIILjava/lang/String;)V"};
inline constexpr JavaMember kOnFileDialog{
    "tiberwick/cef/PageEvents", "onFileDialog",
    "(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"};
// The two literals join into one descriptor, with no separator between them: the first ends in a
// semicolon and the second goes on with the next String parameter.
inline constexpr JavaMember kOnContextMenu{
    "tiberwick/cef/PageEvents", "onContextMenu",
    "(JIIIIIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"};
// Nearly all ints, with one boolean before the last. The types tell nothing about which int is
// which, so a change of order has to be made in Java and C++ together.
inline constexpr JavaMember kOnFindResult{"tiberwick/cef/PageEvents", "onFindResult",
                                          "(IIIIIIIZI)V"};
inline constexpr JavaMember kOnPdfResult{"tiberwick/cef/PageEvents", "onPdfResult",
                                         "(Ljava/lang/String;ZLjava/lang/String;)V"};
// Belongs to a nested class, whose name JNI writes with $ between outer and inner. It is not a
// member of PageEvents, so it must be looked up on an Answer object's class.
inline constexpr JavaMember kOnCookieResult{"tiberwick/cef/jni/JNICookies$Answer", "onCookieResult",
                                            "(ZLjava/lang/String;)V"};

// What a check of all members walks through. The compiler works out the element type and the
// length from the list, but does not notice a member left out: a new constant above has to be
// added here by hand.
inline constexpr std::array kAll{kGetViewRect,
                                 kGetRootScreenRect,
                                 kGetScreenInfo,
                                 kGetScreenPoint,
                                 kOnPaint,
                                 kRectangleX,
                                 kRectangleY,
                                 kRectangleWidth,
                                 kRectangleHeight,
                                 kPointX,
                                 kPointY,
                                 kScreenScale,
                                 kScreenDepth,
                                 kScreenDepthPerComponent,
                                 kScreenMonochrome,
                                 kScreenRect,
                                 kScreenAvailableRect,
                                 kBrowserHandle,
                                 kOnLoadingState,
                                 kOnLoadAsked,
                                 kOnLoadStart,
                                 kOnLoadEnd,
                                 kOnLoadError,
                                 kOnAddress,
                                 kOnTitle,
                                 kOnCursor,
                                 kOnConsole,
                                 kOnJsDialog,
                                 kOnJsDialogClosed,
                                 kOnEvalResult,
                                 kOnPageCall,
                                 kOnRequest,
                                 kOnRequestBodyWanted,
                                 kOnNewWindow,
                                 kOnRenderProcessTerminated,
                                 kOnAuthRequest,
                                 kOnCertificateError,
                                 kOnAuthDismissed,
                                 kOnCertificateDismissed,
                                 kOnPermissionRequest,
                                 kOnPermissionDismissed,
                                 kOnDownloadStart,
                                 kOnDownloadUpdated,
                                 kOnFileDialog,
                                 kOnContextMenu,
                                 kOnFindResult,
                                 kOnPdfResult,
                                 kOnCookieResult};

}  // namespace java
}  // namespace ondrel

#endif  // ONDREL_NATIVE_JNI_JAVAMEMBERS_H_
