// Prints what the isoxml package reads from a TASKDATA.XML file: its
// warnings, then one line per top-level element with each ISO attribute by
// its ISO 11783-10 name (a reference as its XML id, a list of child elements
// as their attributes in brackets).
const fs = require('fs');
const { ISOXMLManager, ExternalFileReference } = require('isoxml');
const { xml2js } = require('isoxml/dist/xmlManager');
const JSZip = require('jszip');

function attributes(entity) {
    return Object.entries(entity.attributes)
        .filter(([name]) => !name.startsWith('Proprietary'))
        .map(([name, value]) => name + '=' + text(value));
}

// A date as the local fields it was read as, whatever the zone the reader
// runs in.
function dateText(date) {
    const two = (n) => String(n).padStart(2, '0');
    return date.getFullYear() + '-' + two(date.getMonth() + 1) + '-' + two(date.getDate()) + 'T' +
        two(date.getHours()) + ':' + two(date.getMinutes()) + ':' + two(date.getSeconds());
}

function text(value) {
    if (value instanceof Date)
        return dateText(value);
    if (Array.isArray(value))
        return '[' + value.map((child) => attributes(child).join(' ')).join('; ') + ']';
    if (value !== null && typeof value === 'object' && 'xmlId' in value)
        return value.xmlId;
    return String(value);
}

// The reader opens the file that each reference names, and fails without
// it; our exports never write those files, so it reads the document from a
// transfer set that holds an empty one for each. It merges those files into
// the document and drops the references, which it reads here with its own
// class.
async function read(text) {
    const manager = new ISOXMLManager();
    const root = xml2js(text).ISO11783_TaskData;
    const references = (root && root[0].XFR) || [];
    if (references.length === 0) {
        await manager.parseISOXMLFile(text, 'text/xml');
    } else {
        const zip = new JSZip();
        zip.file('TASKDATA/TASKDATA.XML', text);
        for (const reference of references)
            zip.file('TASKDATA/' + reference._attributes.A + '.XML', '<XFC></XFC>');
        await manager.parseISOXMLFile(await zip.generateAsync({ type: 'uint8array' }), 'application/zip');
    }
    const referenceLines = [];
    for (const [index, reference] of references.entries()) {
        const entity = await ExternalFileReference.fromXML(reference, manager, 'XFR[' + index + ']');
        referenceLines.push('ExternalFileReference ' + attributes(entity).join(' '));
    }
    for (const warning of manager.getWarnings())
        console.log('W ' + warning);
    for (const [list, entities] of Object.entries(manager.rootElement.attributes)) {
        if (!Array.isArray(entities))
            continue;
        for (const entity of entities)
            console.log(list + ' ' + attributes(entity).join(' '));
    }
    for (const line of referenceLines)
        console.log(line);
}

read(fs.readFileSync(process.argv[2], 'latin1')).catch((e) => {
    console.log('E ' + e.message);
    process.exitCode = 1;
});
