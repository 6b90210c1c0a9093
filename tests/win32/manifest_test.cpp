// The application manifests of both programs: read from the .exe as a
// resource, parsed as XML, and read once more through the activation
// context that Windows builds from them when a program starts.

#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <msxml2.h>
#include <oleauto.h>

#include <set>
#include <string>
#include <vector>

#include "program_files.hpp"
#include "wide_text.hpp"

// Runs two tests for each entry of program_files, both starting from the path of its .exe. The
// first copies the manifest out with manifest_of, parses it in a manifest_document and compares
// what XPath queries select with the expected values; bstr and com_ptr own what COM hands back on
// the way. The second gives the same path to CreateActCtxW and asks for single settings through
// setting_of, so it tests what Windows understood and not just what the XML says. The fixture
// holds the COM apartment that the parser needs.
__CRT_UUID_DECL(IXMLDOMDocument2, 0x2933bf95, 0x7b36, 0x11d2, 0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60)

namespace rekuper {
namespace {

using testing::program_file;

// The namespaces of the manifest, and prefixes for them in the queries.
constexpr wchar_t selection_namespaces[] =
    L"xmlns:asm1='urn:schemas-microsoft-com:asm.v1' xmlns:asm3='urn:schemas-microsoft-com:asm.v3' "
    L"xmlns:compat='urn:schemas-microsoft-com:compatibility.v1' "
    L"xmlns:ws2005='http://schemas.microsoft.com/SMI/2005/WindowsSettings' "
    L"xmlns:ws2016='http://schemas.microsoft.com/SMI/2016/WindowsSettings'";
// These must equal the ws2005 and ws2016 addresses above: the XPath queries use the prefixes, the
// activation context takes the whole namespace.
constexpr wchar_t settings_2005[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr wchar_t settings_2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

// The supportedOS ids of Windows 7, 8, 8.1 and 10.
const std::set<std::wstring> supported_systems = {
    L"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    L"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    L"{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    L"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
};

std::string manifest_of(const std::wstring& program) {
  // Mapped as data, the .exe is only read: none of its code runs and its imports are not loaded.
  HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return {};
  std::string text;
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
  if (found != nullptr) {
    const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
    // The bytes lie in the mapped module and have no terminating zero, so they are copied by size
    // before FreeLibrary unmaps them.
    text.assign(bytes, ::SizeofResource(module, found));
  }
  ::FreeLibrary(module);
  // Empty when the file cannot be loaded as well as when it has no such resource.
  return text;
}

// Sole owner of a BSTR; a copy would free the same string twice. Null is allowed and reads as
// empty text.
class bstr {
 public:
  explicit bstr(const std::wstring& text) : value_(::SysAllocString(text.c_str())) {}
  bstr() = default;
  ~bstr() { ::SysFreeString(value_); }
  bstr(const bstr&) = delete;
  bstr& operator=(const bstr&) = delete;
  BSTR get() const { return value_; }
  // For calls that return a new string. The old pointer is overwritten without being freed, so use
  // it only while the object is still empty.
  BSTR* out() { return &value_; }
  std::wstring text() const { return value_ != nullptr ? std::wstring(value_, ::SysStringLen(value_)) : L""; }

 private:
  BSTR value_ = nullptr;
};

// Owns one reference, taken over without AddRef and released at the end. As with bstr, out() is
// only for an empty pointer, or the earlier reference leaks.
template <class T>
class com_ptr {
 public:
  com_ptr() = default;
  ~com_ptr() {
    if (p_ != nullptr) p_->Release();
  }
  com_ptr(const com_ptr&) = delete;
  com_ptr& operator=(const com_ptr&) = delete;
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  T** out() { return &p_; }

 private:
  T* p_ = nullptr;
};

// A parsed manifest, asked with XPath.
class manifest_document {
 public:
  // Each early return leaves parsed_ false. If no parser can be created, error_ keeps its initial
  // text; if the XML is rejected, it gets the parser's reason.
  explicit manifest_document(const std::string& text) {
    CLSID document_class;
    if (FAILED(::CLSIDFromProgID(L"Msxml2.DOMDocument.6.0", &document_class))) return;
    if (FAILED(::CoCreateInstance(document_class, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IXMLDOMDocument2),
                                  reinterpret_cast<void**>(document_.out()))))
      return;
    // Loading must be synchronous, so that the result is final when loadXML returns.
    document_->put_async(VARIANT_FALSE);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const bstr source(win32::to_wide(text));
    document_->loadXML(source.get(), &loaded);
    if (loaded != VARIANT_TRUE) {
      com_ptr<IXMLDOMParseError> error;
      bstr reason;
      if (SUCCEEDED(document_->get_parseError(error.out()))) error->get_reason(reason.out());
      error_ = win32::to_utf8(reason.text());
      return;
    }
    set_property(L"SelectionLanguage", L"XPath");
    // XPath has no default namespace, so elements in the queries need these prefixes, whichever
    // ones the manifest itself uses. Attributes such as @name stand without one.
    set_property(L"SelectionNamespaces", selection_namespaces);
    parsed_ = true;
  }

  bool parsed() const { return parsed_; }
  const std::string& error() const { return error_; }

  // The texts of the nodes (elements or attributes) that the path selects.
  std::vector<std::wstring> texts(const std::wstring& path) const {
    std::vector<std::wstring> found;
    com_ptr<IXMLDOMNodeList> nodes;
    const bstr query(path);
    if (FAILED(document_->selectNodes(query.get(), nodes.out())) || nodes.get() == nullptr) return found;
    long count = 0;
    nodes->get_length(&count);
    for (long i = 0; i < count; ++i) {
      // Declared inside the loop, so that each round starts with empty owners and frees its node
      // and text.
      com_ptr<IXMLDOMNode> node;
      nodes->get_item(i, node.out());
      bstr text;
      node->get_text(text.out());
      found.push_back(text.text());
    }
    return found;
  }

 private:
  void set_property(const wchar_t* name, const wchar_t* value) {
    const bstr property(name);
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_BSTR;
    // VariantClear frees this string because vt is VT_BSTR; holding it in a bstr as well would
    // free it twice.
    v.bstrVal = ::SysAllocString(value);
    document_->setProperty(property.get(), v);
    ::VariantClear(&v);
  }

  com_ptr<IXMLDOMDocument2> document_;
  bool parsed_ = false;
  std::string error_ = "no XML parser";
};

class com_apartment {
 public:
  com_apartment() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~com_apartment() { ::CoUninitialize(); }
  com_apartment(const com_apartment&) = delete;
  com_apartment& operator=(const com_apartment&) = delete;
};

class Manifest : public ::testing::TestWithParam<program_file> {
 protected:
  // Built before the test body and destroyed after it, so the body's COM objects are released
  // before CoUninitialize.
  com_apartment com_;
};

TEST_P(Manifest, NamesCommonControls6TheSystemsLongPathsAndTheDpiAwareness) {
  const std::string text = manifest_of(GetParam().windows_path());
  ASSERT_FALSE(text.empty()) << "no manifest resource";
  const manifest_document manifest(text);
  ASSERT_TRUE(manifest.parsed()) << manifest.error() << "\n" << text;

  // Comparing whole lists also checks the count: a second matching element would fail the test.
  EXPECT_EQ(manifest.texts(L"/asm1:assembly/asm1:assemblyIdentity/@name"),
            std::vector<std::wstring>{std::wstring(L"Rekuper.") + GetParam().file_name});
  // The conditions pick the element and only its language is compared; another version, say,
  // selects nothing and gives an empty list.
  EXPECT_EQ(manifest.texts(L"/asm1:assembly/asm1:dependency/asm1:dependentAssembly/asm1:assemblyIdentity"
                           L"[@type='win32' and @name='Microsoft.Windows.Common-Controls' and @version='6.0.0.0' "
                           L"and @publicKeyToken='6595b64144ccf1df' and @processorArchitecture='*']/@language"),
            std::vector<std::wstring>{L"*"});

  const std::vector<std::wstring> systems =
      manifest.texts(L"/asm1:assembly/compat:compatibility/compat:application/compat:supportedOS/@Id");
  EXPECT_EQ(std::set<std::wstring>(systems.begin(), systems.end()), supported_systems);
  // The set hides repeats: five entries with one id twice would still equal the set of four, but
  // not its size.
  EXPECT_EQ(systems.size(), supported_systems.size());

  const std::wstring settings = L"/asm1:assembly/asm3:application/asm3:windowsSettings/";
  EXPECT_EQ(manifest.texts(settings + L"ws2016:longPathAware"), std::vector<std::wstring>{L"true"});
  EXPECT_EQ(manifest.texts(L"//asm3:requestedExecutionLevel/@level"), std::vector<std::wstring>{L"asInvoker"});
  if (GetParam().window_program) {
    EXPECT_EQ(manifest.texts(settings + L"ws2016:dpiAwareness"), std::vector<std::wstring>{L"PerMonitorV2, System"});
    EXPECT_EQ(manifest.texts(settings + L"ws2005:dpiAware"), std::vector<std::wstring>{L"true"});
  } else {
    EXPECT_TRUE(manifest.texts(settings + L"ws2016:dpiAwareness").empty());
    EXPECT_TRUE(manifest.texts(settings + L"ws2005:dpiAware").empty());
  }
}

// What Windows itself makes of the manifest when it starts the program.
std::wstring setting_of(HANDLE context, const wchar_t* space, const wchar_t* name) {
  wchar_t value[64] = {};
  SIZE_T written = 0;
  // Any failure counts as "(none)", a setting that is absent included. The longest value expected
  // here, "PerMonitorV2, System", needs 21 of the 64 characters with its terminating zero.
  if (!::QueryActCtxSettingsW(0, context, space, name, value, std::size(value), &written)) return L"(none)";
  return value;
}

TEST_P(Manifest, WindowsBuildsTheProgramsActivationContextFromIt) {
  const std::wstring program = GetParam().windows_path();
  ACTCTXW request{};
  request.cbSize = sizeof request;
  // Without this flag lpResourceName is ignored.
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = program.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE context = ::CreateActCtxW(&request);
  // Failure is INVALID_HANDLE_VALUE, not null; leaving here skips ReleaseActCtx, as there is
  // nothing to release.
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << "error " << ::GetLastError();

  EXPECT_EQ(setting_of(context, settings_2016, L"longPathAware"), L"true");
  if (GetParam().window_program) {
    EXPECT_EQ(setting_of(context, settings_2016, L"dpiAwareness"), L"PerMonitorV2, System");
    EXPECT_EQ(setting_of(context, settings_2005, L"dpiAware"), L"true");
  } else {
    EXPECT_EQ(setting_of(context, settings_2016, L"dpiAwareness"), L"(none)");
  }
  ::ReleaseActCtx(context);
}

// Test names must be unique within the suite, so this naming has room for one window program and
// one console program.
INSTANTIATE_TEST_SUITE_P(Programs, Manifest, ::testing::ValuesIn(testing::program_files),
                         [](const auto& info) { return info.param.window_program ? "Window" : "Console"; });

}  // namespace
}  // namespace rekuper
