// Thread attachment and lookups inside a real JVM created through libjvm,
// with the stand-in CEF logging to an extraction directory's debug.log.
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <sstream>
#include <thread>

#include "CefUtil.h"
#include "EditCommands.h"
#include "EventGroups.h"
#include "JNIHelper.h"
#include "JavaMembers.h"
#include "TestSupport.h"
#include "include/internal/cef_types.h"
#include "standin_probe.h"

extern "C" {
// Declared by hand so that the tests can call the library's JNI exports as plain functions. C
// linkage leaves parameter types out of the symbol, so a declaration that no longer matches the
// library would still link and then pass wrong arguments.
jint JNI_OnLoad(JavaVM* vm, void* reserved);
jlong Java_tiberwick_cef_jni_JNIBrowser_createBrowser(JNIEnv*, jclass, jstring, jobject);
jboolean Java_tiberwick_cef_jni_JNIBrowser_isReady(JNIEnv*, jobject);
void Java_tiberwick_cef_jni_JNIBrowser_sendMouseClickEvent(JNIEnv*,
                                                           jobject,
                                                           jint,
                                                           jint,
                                                           jboolean,
                                                           jint);
void Java_tiberwick_cef_jni_JNIBrowser_closeBrowser(JNIEnv*, jobject);
}

namespace {

using namespace ondrel::testing;

// A thread id can be turned into text only through a stream. The result is compared with log lines
// and with the Java thread's name.
std::string threadId() {
  std::ostringstream id;
  id << std::this_thread::get_id();
  return id.str();
}

// Whatever the VM prints, such as -Xcheck:jni's warnings.
std::string vmOutput;

// Stands in for the VM's own vfprintf, so it has that function's signature and returns the length
// of the formatted text.
jint JNICALL keepVmOutput(FILE*, const char* format, va_list args) {
  char text[4096];
  const int length = std::vsnprintf(text, sizeof(text), format, args);
  // vsnprintf returns the length the full text would have had, not what fitted. For 5000
  // characters it returns 5000 while |text| holds 4095 and the terminator, so the append is capped
  // at 4095. A negative result means a formatting error, and nothing is kept.
  if (length > 0)
    vmOutput.append(text, std::min<size_t>(static_cast<size_t>(length), sizeof(text) - 1));
  return length;
}

// Starts CEF and then a JVM for each test and plays the part of System.loadLibrary by calling
// JNI_OnLoad itself. HotSpot creates only one JVM in the life of a process, so a second test in
// the same process would fail in SetUp: each needs a process of its own.
class JvmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ondrel::CefUtil::initialize(dir.path().string()));
    // JavaVMOption keeps bare char pointers, so these strings must stay alive and unchanged until
    // JNI_CreateJavaVM has returned. The two char arrays below are locals of the same scope for
    // the same reason.
    std::vector<std::string> texts = vmOptions();
    std::vector<JavaVMOption> options;
    for (std::string& text : texts)
      options.push_back({text.data(), nullptr});
    char hook[] = "vfprintf";
    // For this option the VM takes the function from the extraInfo member; the string holds only
    // the option's name.
    options.push_back({hook, reinterpret_cast<void*>(keepVmOutput)});
    // The test's process ends with its JVM still up, which would leave the
    // JVM's perf data file in /tmp.
    char noPerfData[] = "-XX:-UsePerfData";
    options.push_back({noPerfData, nullptr});
    // JNI_FALSE makes the VM refuse an option it does not know, so a mistyped one fails the test
    // instead of being skipped.
    JavaVMInitArgs args{JNI_VERSION_1_6, static_cast<jint>(options.size()), options.data(),
                        JNI_FALSE};
    ASSERT_EQ(JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args), JNI_OK);
    // 0x10006 is JNI_VERSION_1_6, the version the library must report to be loaded.
    ASSERT_EQ(JNI_OnLoad(vm, nullptr), 0x10006);
  }
  // Virtual so that a derived fixture can change the class path or add checks; SetUp adds the hook
  // and the perf data option to whatever comes back.
  virtual std::vector<std::string> vmOptions() {
    return {"-Djava.class.path=" + outputDir() + "/ondrel.jar"};
  }
  void TearDown() override { ondrel::CefUtil::shutdown(); }

  size_t logged(const std::string& text) { return linesWith(dir.debugLog(), text).size(); }

  // Thread.currentThread().getName() and isDaemon() as |threadEnv| sees them.
  static std::pair<std::string, bool> javaThread(JNIEnv* threadEnv) {
    jclass thread = threadEnv->FindClass("java/lang/Thread");
    jobject current = threadEnv->CallStaticObjectMethod(
        thread, threadEnv->GetStaticMethodID(thread, "currentThread", "()Ljava/lang/Thread;"));
    auto name = static_cast<jstring>(threadEnv->CallObjectMethod(
        current, threadEnv->GetMethodID(thread, "getName", "()Ljava/lang/String;")));
    const bool daemon =
        threadEnv->CallBooleanMethod(current, threadEnv->GetMethodID(thread, "isDaemon", "()Z"));
    const char* chars = threadEnv->GetStringUTFChars(name, nullptr);
    // Copied before the release below, after which |chars| may no longer be read.
    std::string text = chars;
    threadEnv->ReleaseStringUTFChars(name, chars);
    return {text, daemon};
  }

  ExtractionDir dir;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
};

// The native thread only collects results, and the expectations run after join, when the captured
// variables can be read without a race.
TEST_F(JvmTest, NativeThreadIsAttachedOnceAsANamedDaemon) {
  std::string id;
  std::pair<std::string, bool> seen;
  JNIEnv* first = nullptr;
  JNIEnv* second = nullptr;
  size_t linesAfterFirst = 0;
  std::thread native([&] {
    id = threadId();
    first = JNIHelper::GetJNIEnv(true);
    linesAfterFirst = logged("Thread ");
    second = JNIHelper::GetJNIEnv(true);
    // Must run on this thread: an environment belongs to the thread it was given to, and
    // currentThread has to answer for the attached one.
    seen = javaThread(first);
  });
  native.join();

  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(seen.first, "C++ Thread id: " + id);
  EXPECT_TRUE(seen.second);
  // One line announces the attachment and one confirms it. The messages are matched letter by
  // letter, so rewording them in the library breaks these checks.
  EXPECT_EQ(logged(":INFO:JNIHelper.cpp("), 2u);
  EXPECT_EQ(logged("] Thread " + id + " was automatically attached to JVM!"), 1u);
  EXPECT_EQ(logged("] Thread 'C++ Thread id: " + id + "' sucessfully attached to JVM."), 1u);
  // The count taken after the first GetJNIEnv must still hold after the second one, which shows
  // that an attached thread logs nothing more.
  EXPECT_EQ(logged("Thread "), linesAfterFirst);
}

// The thread that creates a JVM is attached to it from the start, so the helper has to find the
// environment that SetUp received.
TEST_F(JvmTest, JavaThreadIsNotAttachedAgain) {
  EXPECT_EQ(JNIHelper::GetJNIEnv(true), env);
  EXPECT_TRUE(JNIHelper::IsThreadAttached());
  EXPECT_EQ(logged("attached to JVM"), 0u);
}

TEST_F(JvmTest, FreshThreadWithoutAutomaticAttachmentGetsNothing) {
  // Starts as a non-null value, so that null afterwards can only have come from GetJNIEnv.
  JNIEnv* got = env;
  std::thread([&got] { got = JNIHelper::GetJNIEnv(false); }).join();
  EXPECT_EQ(got, nullptr);
}

TEST_F(JvmTest, SecondInitializeKeepsTheFirstVm) {
  // The address is made up and must never be used: the test passes only because the helper keeps
  // the pointer it got through JNI_OnLoad.
  JNIHelper::Initialize(reinterpret_cast<JavaVM*>(0x1234));
  EXPECT_EQ(JNIHelper::jvm.load(), vm);
  EXPECT_EQ(logged(":WARNING:JNIHelper.cpp("), 1u);
  EXPECT_EQ(logged("] JNIHelper already initialized"), 1u);
}

TEST_F(JvmTest, FailedLookupsAreLoggedAndAnswerNull) {
  EXPECT_EQ(JNIHelper::ResolveClass(env, "no/such/Type"), nullptr);
  // A failed JNI lookup raises a Java exception, and most JNI functions must not be called while
  // one is pending. Clearing is harmless when there is none.
  env->ExceptionClear();
  jclass string = JNIHelper::ResolveClass(env, "java/lang/String");
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(JNIHelper::ResolveMethod(env, string, "nope", "()V"), nullptr);
  env->ExceptionClear();
  EXPECT_EQ(JNIHelper::ResolveField(env, string, "nope", "I"), nullptr);
  env->ExceptionClear();
  EXPECT_NE(JNIHelper::ResolveMethod(env, string, "length", "()I"), nullptr);

  // Three lookups failed and one succeeded, so a count of three also shows that success logs no
  // error.
  EXPECT_EQ(logged(":ERROR:JNIHelper.cpp("), 3u);
  EXPECT_EQ(logged("] Failed to resolve class no/such/Type"), 1u);
  EXPECT_EQ(logged("] Failed to resolve Method nope ( ()V)"), 1u);
  EXPECT_EQ(logged("] Failed to resolve Field nope ( I )"), 1u);
}

// The library's Java members by the names and descriptors the JNI library
// looks up: renamed on either side, the bridge would only log and go quiet.
TEST_F(JvmTest, EveryJavaMemberTheLibraryCallsIsOnItsClass) {
  for (const ondrel::JavaMember& member : ondrel::java::kAll) {
    // Adds the member to the message of any failure in this round, since the checks alone would
    // not say which entry of the table was at fault.
    SCOPED_TRACE(std::string(member.className) + "." + member.name + " " + member.descriptor);
    jclass clazz = env->FindClass(member.className);
    ASSERT_NE(clazz, nullptr);
    const bool found =
        member.kind == ondrel::JavaMember::kField
            ? env->GetFieldID(clazz, member.name, member.descriptor) != nullptr
        : member.kind == ondrel::JavaMember::kStaticMethod
            ? env->GetStaticMethodID(clazz, member.name, member.descriptor) != nullptr
            : env->GetMethodID(clazz, member.name, member.descriptor) != nullptr;
    // A failed lookup leaves its exception pending, which would spoil the next round. Clearing it
    // lets the loop go on and report every missing member, while a missing class ends the test
    // above.
    env->ExceptionClear();
    EXPECT_TRUE(found);
    // Method ids are kept from the first object's class: no other class
    // may come, and none can when the class is final. (Field ids hold for
    // subclasses too.)
    if (member.kind == ondrel::JavaMember::kMethod) {
      jclass modifier = env->FindClass("java/lang/reflect/Modifier");
      jclass classClass = env->FindClass("java/lang/Class");
      // |clazz| is itself an object of java.lang.Class, so getModifiers is looked up on that class
      // and called on |clazz|.
      const jint modifiers =
          env->CallIntMethod(clazz, env->GetMethodID(classClass, "getModifiers", "()I"));
      EXPECT_TRUE(env->CallStaticBooleanMethod(
          modifier, env->GetStaticMethodID(modifier, "isFinal", "(I)Z"), modifiers));
    }
  }
}

// Java's enums whose constants cross into the native side carry the codes
// the native side defines.
TEST_F(JvmTest, JavaEnumsCarryTheNativeCodes) {
  // (wire name or "", code) of every constant of |className|, in order.
  const auto constants = [&](const char* className, const char* codeMethod,
                             const char* nameMethod) {
    std::vector<std::pair<std::string, int>> found;
    jclass clazz = env->FindClass(className);
    // An ASSERT cannot be used in a lambda that returns a value, so the failure is recorded here
    // and the early return follows.
    EXPECT_NE(clazz, nullptr) << className;
    if (!clazz)
      return found;
    // The descriptor of the static values() method: for tiberwick/cef/MouseButton it is
    // "()[Ltiberwick/cef/MouseButton;".
    const std::string arrayOf = std::string("()[L") + className + ";";
    auto values = static_cast<jobjectArray>(env->CallStaticObjectMethod(
        clazz, env->GetStaticMethodID(clazz, "values", arrayOf.c_str())));
    for (jsize i = 0; i < env->GetArrayLength(values); ++i) {
      jobject constant = env->GetObjectArrayElement(values, i);
      const int code = env->CallIntMethod(constant, env->GetMethodID(clazz, codeMethod, "()I"));
      auto name = static_cast<jstring>(env->CallObjectMethod(
          constant, env->GetMethodID(clazz, nameMethod, "()Ljava/lang/String;")));
      const char* chars = env->GetStringUTFChars(name, nullptr);
      found.emplace_back(chars, code);
      env->ReleaseStringUTFChars(name, chars);
    }
    EXPECT_FALSE(env->ExceptionCheck()) << className;
    env->ExceptionClear();
    return found;
  };

  // The vectors are compared element by element and values() follows the order of declaration, so
  // Java must list its constants in the order of the native table, with none missing or added.
  std::vector<std::pair<std::string, int>> groups;
  for (const ondrel::NamedEventGroup& named : ondrel::kEventGroups)
    groups.emplace_back(named.name, static_cast<int>(named.group));
  EXPECT_EQ(constants("tiberwick/cef/EventGroup", "bit", "wireName"), groups);
  std::vector<std::pair<std::string, int>> edits;
  for (const ondrel::NamedEditCommand& named : ondrel::kEditCommands)
    edits.emplace_back(named.name, static_cast<int>(named.command));
  EXPECT_EQ(constants("tiberwick/cef/EditCommand", "code", "wireName"), edits);
  EXPECT_EQ(constants("tiberwick/cef/MouseButton", "cefCode", "wireName"),
            (std::vector<std::pair<std::string, int>>{
                {"l", MBT_LEFT}, {"m", MBT_MIDDLE}, {"r", MBT_RIGHT}}));
  // "down" stands for the raw key down event, not for KEYEVENT_KEYDOWN, which has no counterpart
  // in the Java enum.
  EXPECT_EQ(constants("tiberwick/cef/KeyEventType", "cefCode", "wireName"),
            (std::vector<std::pair<std::string, int>>{
                {"down", KEYEVENT_RAWKEYDOWN}, {"up", KEYEVENT_KEYUP}, {"char", KEYEVENT_CHAR}}));
}

// Any object will do as a render callback: its missing methods take the
// failure path, and the browser still takes input.
TEST_F(JvmTest, ClickFlagIsTrueOnlyForOne) {
  jclass objectClass = env->FindClass("java/lang/Object");
  jobject callback = env->AllocObject(objectClass);
  jclass browserClass = env->FindClass("tiberwick/cef/jni/JNIBrowser");
  ASSERT_NE(browserClass, nullptr);
  // AllocObject runs no constructor, so the handle field stays 0 until it is set by hand below.
  jobject browser = env->AllocObject(browserClass);
  const jlong handle = Java_tiberwick_cef_jni_JNIBrowser_createBrowser(
      env, browserClass, env->NewStringUTF("standin:color/ffffff"), callback);
  env->SetLongField(browser, env->GetFieldID(browserClass, "nativeBrowserHandle", "J"), handle);
  ASSERT_TRUE(pumpUntil(
      [&] { return Java_tiberwick_cef_jni_JNIBrowser_isReady(env, browser) == JNI_TRUE; }));
  // Passes 2 as the flag, a value that is neither JNI_TRUE nor JNI_FALSE. A test for non-zero
  // would yield up=1, but the comparison expected here yields up=0.
  Java_tiberwick_cef_jni_JNIBrowser_sendMouseClickEvent(env, browser, 1, 2, 2, 1);
  Java_tiberwick_cef_jni_JNIBrowser_sendMouseClickEvent(env, browser, 1, 2, JNI_TRUE, 1);
  const auto calls = standin::probe::Calls(1);
  ASSERT_GE(calls.size(), 2u);
  // Counted from the end, so calls recorded before the two clicks do not matter.
  EXPECT_EQ(calls[calls.size() - 2],
            "SendMouseClickEvent x=1 y=2 modifiers=16 button=0 up=0 count=1");
  EXPECT_EQ(calls.back(), "SendMouseClickEvent x=1 y=2 modifiers=16 button=0 up=1 count=1");
  EXPECT_FALSE(env->ExceptionCheck());
  // java.lang.Object has no getViewRect, so asking the callback for the view's size fails and is
  // logged. It may happen later than the clicks, hence the pumping.
  EXPECT_TRUE(
      pumpUntil([&] { return logged("failed to retrieve view rect: getViewRect is null") > 0; }));
  Java_tiberwick_cef_jni_JNIBrowser_closeBrowser(env, browser);
}

// Checked JNI, with a tiberwick.cef.Rectangle that lacks its x field ahead
// of the real one.
class CheckedJvmWithWrongRectangle : public JvmTest {
 protected:
  std::vector<std::string> vmOptions() override {
    // The class path is searched from left to right, so the incomplete Rectangle hides the real
    // one. The jar's path is relative, so the test has to run in the directory that holds it.
    // -Xcheck:jni makes the VM print warnings about JNI misuse, which end up in |vmOutput|.
    return {"-Djava.class.path=rectangle-without-x.jar:" + outputDir() + "/ondrel.jar",
            "-Xcheck:jni"};
  }
};

TEST_F(CheckedJvmWithWrongRectangle, FailedFieldLookupLeavesNoExceptionPending) {
  jobject callback = env->AllocObject(env->FindClass("java/lang/Object"));
  const jlong handle = Java_tiberwick_cef_jni_JNIBrowser_createBrowser(
      env, nullptr, env->NewStringUTF("standin:color/ffffff"), callback);
  // The missing field must not stop the browser from being created.
  EXPECT_NE(handle, 0);
  EXPECT_EQ(logged("] Failed to resolve Field x ( I )"), 1u);
  // This shorter text matches a failure for any field, so one line in all means that only x
  // failed.
  EXPECT_EQ(logged("] Failed to resolve Field"), 1u);  // y, width and height were found.
  EXPECT_FALSE(env->ExceptionCheck());
  // ExceptionCheck sees only what is pending at the end. The VM's warnings also reveal a JNI call
  // made in between with an exception still pending.
  EXPECT_EQ(vmOutput.find("exception pending"), std::string::npos) << vmOutput;
}

}  // namespace
