// The module's export table, read from the file and through the loader:
// every entry of its interface resolves with dlsym, nothing else is
// exported, and the package information names what the module requires.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/package/ElfFile.h"
#include "tools/alterar-senha/ModuleHost.h"

namespace cs::test {
namespace {

// The interface, by family. C++ names as the demangler writes them.
const std::vector<std::string> kPackageControl = {"Initialize", "Finalize", "GetPackageInfoTable"};
const std::vector<std::string> kDialogEntry = {"CriaAlterarSenha", "Cli_rev00015.CriaAlterarSenha"};
const std::string kStr =
    "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&";
const std::string kView = "std::basic_string_view<char, std::char_traits<char> >";
const std::vector<std::string> kServiceFunctions = {
    "cs::service::getValOperador(QString const&, QString const&)",
    "cs::service::getControlSenha(QString const&)",
    "cs::service::getControleSenha(" + kStr + ", " + kStr + ")",
    "cs::service::getControleSenhaGrupoPrincipal(" + kStr + ")",
    "cs::service::setSenhaOperador(QString const&, QString const&, QString const&, QString "
    "const&, double, double)",
    "cs::service::setBloqueiaSenha(QString const&)",
};
const std::vector<std::string> kDataModuleMethods = {
    "cs::service::TrdmControleSenha::adcControleSenhaBeforeConnect(cs::store::Connection&)",
    "cs::service::TrdmControleSenha::adcControleSenhaAfterConnect(cs::store::Connection&)",
    "cs::service::TrdmControleSenha::MtsDataModuleActivate()",
    "cs::service::TrdmControleSenha::MtsDataModuleDeactivate()",
    "cs::service::TrdmControleSenha::StartTrans()",
    "cs::service::TrdmControleSenha::CommitTrans()",
    "cs::service::TrdmControleSenha::RollbackTrans()",
    "cs::service::TrdmControleSenha::Ver_Mask(" + kView + ", " + kView + ")",
    "cs::service::TrdmControleSenha::Valida_Caracter(" + kView + ", " + kView + ")",
    "cs::service::TrdmControleSenha::Tamanho_Senha(" + kView + ")",
};
const std::vector<std::string> kDialogMethods = {
    "cs::dialog::TfrmAlterarSenha::InicializaForm(cs::Variant const*, int)",
    "cs::dialog::TfrmAlterarSenha::FormCreate()",
    "cs::dialog::TfrmAlterarSenha::FormActivate()",
    "cs::dialog::TfrmAlterarSenha::mudaCor()",
    "cs::dialog::TfrmAlterarSenha::VoltaCor()",
    "cs::dialog::TfrmAlterarSenha::FormKeyDown(unsigned short&, unsigned int)",
    "cs::dialog::TfrmAlterarSenha::FormKeyPress(char&)",
    "cs::dialog::TfrmAlterarSenha::bldTecladoAlfaClick()",
    "cs::dialog::TfrmAlterarSenha::sbtSenhaClick()",
    "cs::dialog::TfrmAlterarSenha::sbtSairClick()",
    "cs::dialog::TfrmAlterarSenha::sbtEnterClick()",
    "cs::dialog::TfrmAlterarSenha::bldEnterClick()",
    "cs::dialog::TfrmAlterarSenha::MD5(" + kStr + ")",
};
const std::vector<std::string> kGlobals = {"cs::service::rdmControleSenha",
                                           "cs::dialog::frmAlterarSenha"};

std::vector<std::string> interface() {
    std::vector<std::string> all;
    for (const auto* family : {&kPackageControl, &kDialogEntry, &kServiceFunctions,
                               &kDataModuleMethods, &kDialogMethods, &kGlobals}) {
        all.insert(all.end(), family->begin(), family->end());
    }
    return all;
}

class ModuleExports : public ::testing::Test {
protected:
    static void SetUpTestSuite() { elf = new ElfDynamic(readElfDynamic(CS_MODULE_PATH)); }
    static void TearDownTestSuite() {
        delete elf;
        elf = nullptr;
    }
    // Demangled name -> the name in the file.
    static std::map<std::string, std::string> exported() {
        std::map<std::string, std::string> out;
        for (const std::string& s : elf->definedSymbols) out[demangle(s)] = s;
        return out;
    }
    static ElfDynamic* elf;
};
ElfDynamic* ModuleExports::elf = nullptr;

TEST_F(ModuleExports, EveryEntryOfTheInterfaceResolves) {
    const auto names = exported();
    ModuleHost module(CS_MODULE_PATH);
    for (const std::string& name : interface()) {
        const auto it = names.find(name);
        ASSERT_NE(it, names.end()) << "not exported: " << name;
        EXPECT_NE(module.symbol(it->second.c_str()), nullptr) << "dlsym finds no " << name;
    }
}

TEST_F(ModuleExports, NothingElseIsExported) {
    std::set<std::string> extra;
    for (const auto& [name, raw] : exported()) extra.insert(name);
    for (const std::string& name : interface()) extra.erase(name);
    EXPECT_TRUE(extra.empty()) << "also exported: " << *extra.begin();
    EXPECT_EQ(elf->definedSymbols.size(), interface().size());
}

TEST_F(ModuleExports, PackageInfoListsRequiredPackagesAndUnitsInOrder) {
    ModuleHost module(CS_MODULE_PATH);
    const CsPackageInfo& info = module.packageInfo();
    const std::vector<std::string> required(info.requiredPackages,
                                            info.requiredPackages + info.requiredCount);
    const std::vector<std::string> units(info.containedUnits, info.containedUnits + info.unitCount);
    EXPECT_EQ(required, (std::vector<std::string>{"Pkg_Gpe00002", "_dll"}));
    EXPECT_EQ(units, (std::vector<std::string>{"Pkg_rev00015", "Srv_rev00015", "crtbeginS",
                                               "Cli_rev00015"}));
    // The required packages are the libraries the loader brings with it.
    for (const std::string& p : required) {
        EXPECT_NE(std::find(elf->needed.begin(), elf->needed.end(), p + ".so"), elf->needed.end())
            << p;
    }
}

// This process has a core application, no widget application: the entry
// shows nothing, writes nothing and returns.
TEST(ModuleEntry, WithoutAWidgetApplicationReturnsUntouched) {
    ModuleHost module(CS_MODULE_PATH);
    module.initialize();
    EXPECT_EQ(module.changePassword("DEMO"), std::nullopt);
    module.finalize();
}

}  // namespace
}  // namespace cs::test
