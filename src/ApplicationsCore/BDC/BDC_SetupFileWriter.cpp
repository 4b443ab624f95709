/*
 * Writes the whole setup document to its own file: declaration, root element with namespaces,
 * source application, then the setup data that the root serializes itself. The root is locked just
 * for that last part. Elements are closed from the inside out before the document is ended, and
 * the file is then flushed to storage, with progress going to the flash writer's history.
 */
#include "BDC/BDC_SetupFileWriter.hpp"

#include <string>

#include "BDC/BDC_Histories.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "OSWrapper/HostFile.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"
#include "QBXMLUtilities/XMLEncoding.hpp"

namespace {

// Answers for the failures found here; a failure to end the document returns the writer's own code
// instead.
constexpr std::int32_t kCannotWrite = -999;

void WriteSourceApp(QBXMLWRTRElement& setupFile, const BDC_ERID& sourceNode, const BDC_ERID& session)
{
    QBXMLWRTRElement sourceApp;
    if (setupFile.AddChildElement("SourceApp", &sourceApp) != 0)
        return;
    sourceApp.AddUIntAttribute("major", GetVersionMajor());
    sourceApp.AddUIntAttribute("minor", GetVersionMinor());
    // Keeps the low 16 bits, so the value stays within 0 to 65535: build 70000 would be written as
    // 4464.
    sourceApp.AddUIntAttribute("build", GetVersionBuild() & 0xFFFF);
    sourceApp.AddAttribute("revision", "0");
    sourceApp.AddAttribute("nameSourceApp", "NRVCropnote");
    sourceApp.AddAttribute("uuidSourceApp", "{5e1c2eb0-9582-4f8b-8aa6-fa0acf2ca22f}");
    WriteERIDAttribute(&sourceApp, "uuidSourceAppNode", sourceNode);
    WriteERIDAttribute(&sourceApp, "uuidSession", session);
    sourceApp.Close();
}

}  // namespace

std::int32_t BDC_WriteSetupDocument(const char* path, BDC_SetupRoot* root, const BDC_ERID& sourceNode,
                                    const BDC_ERID& session, std::int32_t encodingGroup)
{
    if (path == nullptr || root == nullptr)
        return kCannotWrite;
    DebugHistory& history = BDC_FlashWriterHistory();
    const std::string target = FSHostPath(path);
    DebugHistoryLog(history, "FlashWriterTask: xmlWriter.BeginDoc()\n");
    // The writer appends: a file left by an earlier attempt must not stay in front.
    FSDeleteFile(target.c_str());
    QBXMLWriter writer;
    if (writer.BeginDoc(target.c_str()) != QBXMLWRTR_OK)
        return kCannotWrite;

    writer.WriteDeclaration("1.0", XMLEncodingName(encodingGroup));
    QBXMLWRTRElement setupFile;
    if (writer.CreateRootElement("SetupFile", &setupFile) == QBXMLWRTR_OK) {
        setupFile.AddAttribute("language", "en-US");
        setupFile.AddAttribute("xmlns", "urn:schemas-quenby-com:NRV:Setup");
        setupFile.AddAttribute("xmlns:bt", "urn:schemas-quenby-com:BasicTypes");
        setupFile.AddAttribute("xmlns:spatial", "urn:schemas-quenby-com:SpatialTypes");
        setupFile.AddAttribute("xmlns:rep", "urn:schemas-quenby-com:Representation");
        setupFile.AddAttribute("xmlns:unit", "urn:schemas-quenby-com:UnitSystem");
        setupFile.AddAttribute("xmlns:xsi", "http://www.w3.org/2001/xmlschema-instance");
        WriteSourceApp(setupFile, sourceNode, session);
        QBXMLWRTRElement setup;
        if (setupFile.AddChildElement("Setup", &setup) == 0) {
            DebugHistoryLog(history, "FlashWriterTask: Start SetupRoot->SerializeToXML()\n");
            {
                // The inner braces end the lock as soon as the data is written, so other tasks are
                // not held up by closing the elements, ending the document or flushing it.
                BDC_SetupRootLock lock(root);
                root->SerializeToXML(&setup, nullptr, false);
            }
            setup.Close();
            DebugHistoryLog(history, "FlashWriterTask: Done SetupRoot->SerializeToXML()\n");
        }
        // The children are closed by now; the root element is closed before EndDoc ends the
        // document.
        setupFile.Close();
        writer.CloseRootElement(&setupFile);
    }
    DebugHistoryLog(history, "FlashWriterTask: xmlWriter.EndDoc()\n");
    const std::int32_t result = writer.EndDoc();
    if (result != QBXMLWRTR_OK)
        return result;
    // A document that ended well counts as written only once the flush has succeeded too.
    return HostSyncPath(target.c_str()) ? QBXMLWRTR_OK : kCannotWrite;
}
