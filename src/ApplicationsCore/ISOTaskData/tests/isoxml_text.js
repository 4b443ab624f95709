// Hands a TASKDATA.XML to the isoxml package as a lone text
// (parseISOXMLFile(text, 'text/xml')) and prints "resolved" and its warnings,
// or "rejected" and why.
//
// In that form the package has no other file to open, and it throws on a
// reference to an external file rather than warning: our exports write the
// references they imported without the files they name, so those elements
// are taken out first (the transfer-set read of isoxml_attributes.js reads
// them).
const fs = require('fs');
const { ISOXMLManager } = require('isoxml');

async function read(text) {
    const manager = new ISOXMLManager();
    await manager.parseISOXMLFile(text.replace(/<XFR\b[^>]*\/>/g, ''), 'text/xml');
    console.log('resolved');
    for (const warning of manager.getWarnings())
        console.log('W ' + warning);
}

read(fs.readFileSync(process.argv[2], 'latin1')).catch((e) => {
    console.log('rejected ' + e.message);
    process.exitCode = 1;
});
